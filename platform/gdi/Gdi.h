// The whole drawing interface in one include.
#pragma once

#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/printing/Printing.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/text/Text.h"
