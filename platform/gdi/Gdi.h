// The whole drawing interface in one include.
#pragma once

#include "platform/gdi/Blits.h"
#include "platform/gdi/ControlDrawing.h"
#include "platform/gdi/DeviceContexts.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/ImageLists.h"
#include "platform/gdi/Icons.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Regions.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
