/*
 * Turns reflected properties into grid rows and carries values both ways between a row and the
 * shown instances. makePropGridItem picks the row class by the descriptor's type; a refresh then
 * reads the instances that have the property and shows their common value, or an empty text. An
 * edit runs the other way: OnValueChanged takes the text, a typed value is made from it,
 * ApplyToInstances writes it under the data-model lock, and the row is marked dirty so that a
 * later update shows what the instances hold. Special rows replace single steps of that path: a
 * vector component writes one coordinate, content rows treat list entries as commands, and
 * reference and script rows refresh in their own way.
 */
#include "studio/panes/PropGridItems.h"

#include "studio/frame/CMainFrame.h"
#include "studio/frame/ColorPalette.h"
#include "core/Name.h"
#include "core/ServiceProvider.h"
#include "core/content/ContentProvider.h"
#include "core/reflection/StringConverter.h"
#include "editing/ChangeHistoryService.h"
#include "platform/mfc/dialogs/CFileDialog.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "script/Script.h"
#include "studio/panes/StudioHooks.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/ControlColor.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/propertygrid/paint/PropertyGridPaintManager.h"
#include "toolkit/propertygrid/view/PropertyGridView.h"
#include "world/model/DataModel.h"

#include "V3D/GImage.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <type_traits>

namespace VNT {

namespace {

// The two content id types share their branches: shown and compared through toString(), and built
// from text through ContentId.
template <class T>
constexpr bool propGridIsId = std::is_same<T, Soundscape::SoundId>::value || std::is_same<T, TextureId>::value;

// The format must take exactly one double. With "%.3g", 0.12345 becomes "0.123" and 1234.5 becomes
// "1.23e+03".
std::string propGridFormat(const char* format, double a) {
    char text[64];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

// The low byte of the component times 255, truncated toward zero; values
// past any integer give 0 rather than an undefined conversion.
int propGridColorByte(float component) {
    // 0.5 gives 127.5 and so 127. Values outside 0 to 1 wrap instead of being clamped: 1.5 gives
    // 382, whose low byte is 126.
    const double scaled = static_cast<double>(component) * 255.0;
    // The bound lies just under 2^63 (about 9.22e18), the limit of long long; the first test
    // catches NaN and infinities.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18)
        return 0;
    return static_cast<int>(static_cast<long long>(scaled) & 0xFF);
}

// A COLORREF holds red in its low byte, then green, then blue; the scale is 1/255 as a float.
V3D::Color3 propGridColor3(win::COLORREF color) {
    const float scale = 0.003921569f;
    return V3D::Color3(static_cast<float>(color & 0xFF) * scale, static_cast<float>((color >> 8) & 0xFF) * scale,
                       static_cast<float>((color >> 16) & 0xFF) * scale);
}

// Packs the bytes in the order propGridColor3 unpacks them: (1, 0.5, 0) gives 255 | 127 << 8,
// which is 0x007FFF.
win::COLORREF propGridColorRef(const V3D::Color3& c) {
    return static_cast<win::COLORREF>(propGridColorByte(c.r) | (propGridColorByte(c.g) << 8) |
                                      (propGridColorByte(c.b) << 16));
}

// The theme states of a check box that shows a mixed value.
constexpr int kPropGridCheckPart = 3;
constexpr int kPropGridMixedNormal = 9;
constexpr int kPropGridMixedDisabled = 12;

}  // namespace

// The template.

template <class T, class Base, class Descriptor>
XItem<T, Base, Descriptor>::XItem(const Descriptor& descriptor, CPropGrid* grid)
    : Base(descriptor.getName().c_str()), CPropGrid::Item(descriptor, grid), propertyDescriptor(&descriptor) {
    // A new row stays hidden until a refresh finds a shown instance that has the property.
    this->m_bHidden = win::TRUE;
    if (descriptor.isReadOnly())
        this->SetReadOnly(win::TRUE);
}

// Takes no lock itself: the caller must hold the data-model lock, as ApplyToInstances does around
// its reads. Enum rows work on the plain number, and string rows on the descriptor's text form, so
// they can serve a property of another type that converts to text.
template <class T, class Base, class Descriptor>
T XItem<T, Base, Descriptor>::readValue(Instance* instance) {
    if constexpr (std::is_same<Descriptor, Reflection::EnumPropertyDescriptor>::value)
        return propertyDescriptor->getEnumValue(instance);
    else if constexpr (std::is_same<T, std::string>::value)
        return propertyDescriptor->toString(instance);
    else
        return propertyDescriptor->getValue(instance);
}

// The locking form of readValue, for callers that do not hold the data-model lock yet.
template <class T, class Base, class Descriptor>
T XItem<T, Base, Descriptor>::GetPropertyValue(Instance* instance) {
    DataModel::Lock lock(this->grid()->dataModel());
    return readValue(instance);
}

// Reports a refused value by throwing, which is what makes ApplyToInstances stop and take back its
// earlier writes. ApplyToInstances already holds the lock when it calls this, so the lock must
// allow being taken again on the same thread.
template <class T, class Base, class Descriptor>
void XItem<T, Base, Descriptor>::SetPropertyValue(Instance* instance, const T& value) {
    DataModel::Lock lock(this->grid()->dataModel());
    if constexpr (std::is_same<Descriptor, Reflection::EnumPropertyDescriptor>::value) {
        if (!propertyDescriptor->setEnumValue(instance, value))
            throw std::runtime_error(std::to_string(value) + " is not a value of " +
                                     propertyDescriptor->getName().toString());
    } else if constexpr (std::is_same<T, std::string>::value) {
        if (!propertyDescriptor->fromString(instance, value))
            throw std::runtime_error("\"" + value + "\" is not a valid " + propertyDescriptor->getName().toString());
    } else {
        propertyDescriptor->setValue(instance, value);
    }
}

// Changes only what the row displays, never an instance. Numbers are shown with three significant
// digits, so the text of a float or vector row can be coarser than the stored value.
template <class T, class Base, class Descriptor>
void XItem<T, Base, Descriptor>::SetItemValue(const T& value) {
    if constexpr (std::is_same<T, bool>::value) {
        this->SetBool(value ? win::TRUE : win::FALSE);
    } else if constexpr (std::is_same<Descriptor, Reflection::EnumPropertyDescriptor>::value) {
        this->SetEnum(value);
    } else if constexpr (std::is_same<T, float>::value) {
        this->SetValue(propGridFormat("%.3g", value).c_str());
    } else if constexpr (std::is_same<T, int>::value) {
        this->SetValue(std::to_string(value).c_str());
    } else if constexpr (std::is_same<T, std::string>::value) {
        this->SetValue(value.c_str());
    } else if constexpr (std::is_same<T, V3D::Vector3>::value) {
        // Three floats in this format need at most 9 characters each, as in "-1.23e+38", so the
        // buffer has ample room.
        char text[128];
        std::snprintf(text, sizeof text, "%.3g, %.3g, %.3g", value.x, value.y, value.z);
        this->SetValue(text);
    } else if constexpr (std::is_same<T, V3D::Color3>::value) {
        this->SetColor(propGridColorRef(value));
    } else if constexpr (std::is_same<T, BrickColor>::value) {
        this->SetColor(brickColorRef(value.number()));
    } else {
        // Reached only by the id types: a new value type without a branch of its own stops the
        // build here.
        static_assert(propGridIsId<T>, "a row of an unknown value type");
        this->SetValue(value.toString().c_str());
    }
}

// The reverse of SetItemValue: reads what the toolkit item holds after an edit. It does not throw
// for a number or vector that cannot be parsed but falls back to zero.
template <class T, class Base, class Descriptor>
T XItem<T, Base, Descriptor>::GetItemValue() {
    const std::string text = this->GetValue().str();
    if constexpr (std::is_same<T, bool>::value) {
        return this->GetBool() != win::FALSE;
    } else if constexpr (std::is_same<Descriptor, Reflection::EnumPropertyDescriptor>::value) {
        return this->GetEnum();
    } else if constexpr (std::is_same<T, float>::value) {
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        // strtof reads the leading number, so "12abc" gives 12; an end pointer still at the start
        // means that no number was found.
        return end == text.c_str() ? 0.0f : value;
    } else if constexpr (std::is_same<T, int>::value) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (end == text.c_str())
            return 0;
        // Where long is wider than int, the value is clamped: "99999999999" gives 2147483647.
        // Where both have 32 bits, strtol itself stops at the limits and these tests never hold.
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (value < std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        return static_cast<int>(value);
    } else if constexpr (std::is_same<T, std::string>::value) {
        return text;
    } else if constexpr (std::is_same<T, V3D::Vector3>::value) {
        V3D::Vector3 value(0, 0, 0);
        // Vector3Item::OnAfterEdit turns such a text away earlier in an in-place edit; this covers
        // a text that arrives another way.
        if (!StringConverter<V3D::Vector3>::convertToValue(text, value))
            return V3D::Vector3(0, 0, 0);
        return value;
    } else if constexpr (std::is_same<T, V3D::Color3>::value) {
        return propGridColor3(this->GetColor());
    } else if constexpr (std::is_same<T, BrickColor>::value) {
        // A brick colour can only be a palette entry, so the row's colour is snapped to the
        // closest one.
        return BrickColor::closest(propGridColor3(this->GetColor()));
    } else {
        return T(ContentId(text));
    }
}

// Compares exactly, not as displayed: 0.1 and 0.1001 both print as "0.1" but count as different,
// and the row is then empty.
template <class T, class Base, class Descriptor>
bool XItem<T, Base, Descriptor>::EqualValues(const T& a, const T& b) {
    if constexpr (std::is_same<T, V3D::Vector3>::value)
        return a.x == b.x && a.y == b.y && a.z == b.z;
    else if constexpr (std::is_same<T, V3D::Color3>::value)
        return a.r == b.r && a.g == b.g && a.b == b.b;
    else if constexpr (propGridIsId<T>)
        return a.toString() == b.toString();
    else
        return a == b;
}

template <class T, class Base, class Descriptor>
void XItem<T, Base, Descriptor>::showRow(bool show) {
    this->m_bHidden = show ? win::FALSE : win::TRUE;
}

// There are three outcomes: no shown instance has the property and the row is hidden; all values
// agree and the value is shown; or they differ, or one cannot be read, and the row is visible but
// empty. With 5, 5 and 7 the row is set to 5 first and emptied at the third instance.
template <class T, class Base, class Descriptor>
void XItem<T, Base, Descriptor>::Refresh(const CPropGrid::InstancesByClass& instances) {
    std::optional<T> first;
    for (const std::shared_ptr<Instance>& instance : this->shownInstances(instances)) {
        std::optional<T> value;
        try {
            value = readValue(instance.get());
        } catch (const std::exception&) {
        }
        // A getter that threw leaves no value, which counts as a disagreement, so the row stays
        // visible.
        if (!value) {
            // Naming the toolkit's root item class bypasses overrides of SetValue, such as the
            // brick colour row's, which would also reset m_clrValue.
            CSTKPropertyGridItem::SetValue("");
            showRow(true);
            return;
        }
        if (!first) {
            // The first value goes into the row at once and only the later ones are compared with
            // it. A vector component therefore remembers the first instance's vector even when the
            // row ends up empty.
            SetItemValue(*value);
            first = value;
        } else if (!EqualValues(*first, *value)) {
            CSTKPropertyGridItem::SetValue("");
            showRow(true);
            return;
        }
    }
    showRow(first.has_value());
}

// Writes one value to every shown instance that has the property, all or nothing as far as the
// setters allow. Old values are collected first; when a write throws, the earlier writes are
// undone in reverse order and the error is reported. If the third of three instances refuses,
// written is 2 and the instances at index 1 and 0 are restored.
template <class T, class Base, class Descriptor>
void XItem<T, Base, Descriptor>::ApplyToInstances(const T& value) {
    CPropGrid* owner = this->grid();
    DataModel* model = owner->dataModel();
    // These live outside the try block because the handler needs them. The shared pointers keep
    // the instances alive until the handler has finished with them.
    std::vector<std::shared_ptr<Instance>> targets;
    std::vector<T> before;
    std::size_t written = 0;
    bool wasDirty = false;
    // The dirty state has to be read before the first write, as it is put back after a failure.
    if (model) {
        DataModel::Lock lock(model);
        wasDirty = model->isDirty();
    }
    try {
        // One hold of the lock over the whole edit: the run thread sees all
        // of it or none.
        DataModel::Lock lock(model);
        // The targets are looked up under the lock, from the instances shown now and not from
        // those of the last refresh.
        targets = this->shownInstances(owner->instancesByClass());
        for (const std::shared_ptr<Instance>& instance : targets)
            before.push_back(readValue(instance.get()));
        // This loop starts only after every old value is read, so a getter that throws leaves
        // written at 0 and nothing to undo.
        for (const std::shared_ptr<Instance>& instance : targets) {
            SetPropertyValue(instance.get(), value);
            ++written;
        }
        // One waypoint covers the whole edit, however many instances it wrote. An edit that
        // reached no instance leaves neither a waypoint nor a dirty document.
        if (model && !targets.empty()) {
            ChangeHistoryService::requestWaypoint(propertyDescriptor->getName().c_str(), model);
            model->setDirty(true);
        }
    } catch (const std::exception& e) {
        {
            // The lock of the try block was released when the exception left it, so it is taken
            // afresh for the restoring writes.
            DataModel::Lock lock(model);
            // The index is unsigned, so it is tested before it is decremented; with written at 0
            // the body never runs.
            for (std::size_t i = written; i-- > 0;) {
                // A restore that fails is passed over, so that the remaining instances still get
                // their old values back.
                try {
                    SetPropertyValue(targets[i].get(), before[i]);
                } catch (const std::exception&) {
                }
            }
            // The writes taken back leave the document as it was.
            if (model)
                model->setDirty(wasDirty);
        }
        // Called outside the lock's scope: a message box waits for the user, and other threads
        // would wait for the lock as long.
        owner->reportError(e.what());
    }
}

// The base class must take the text first, because GetItemValue reads the new value back from the
// item and not from the argument.
template <class T, class Base, class Descriptor>
void XItem<T, Base, Descriptor>::OnValueChanged(const char* text) {
    Base::OnValueChanged(text);
    ApplyToInstances(GetItemValue());
    // The row shows what the instances now hold, also when nothing changed.
    this->grid()->markDirty(this);
}

// The template's bodies are in this source file, so each combination used elsewhere must be
// instantiated here or the link fails. A new value type also needs its branches in SetItemValue
// and GetItemValue and a choice in makePropGridItem.
template class XItem<bool, CSTKPropertyGridItemBool, Reflection::TypedPropertyDescriptor<bool>>;
template class XItem<float, CSTKPropertyGridItem, Reflection::TypedPropertyDescriptor<float>>;
template class XItem<int, CSTKPropertyGridItem, Reflection::TypedPropertyDescriptor<int>>;
template class XItem<int, CSTKPropertyGridItemEnum, Reflection::EnumPropertyDescriptor>;
template class XItem<std::string, CSTKPropertyGridItem, Reflection::PropertyDescriptor>;
template class XItem<V3D::Vector3, CSTKPropertyGridItem, Reflection::TypedPropertyDescriptor<V3D::Vector3>>;
template class XItem<V3D::Color3, CSTKPropertyGridItemColor, Reflection::TypedPropertyDescriptor<V3D::Color3>>;
template class XItem<BrickColor, CPropertyGridItemBrickColor, Reflection::TypedPropertyDescriptor<BrickColor>>;
template class XItem<Soundscape::SoundId, CSTKPropertyGridItem,
                     Reflection::TypedPropertyDescriptor<Soundscape::SoundId>>;
template class XItem<TextureId, CSTKPropertyGridItem, Reflection::TypedPropertyDescriptor<TextureId>>;

// Bool.

XBoolItem::XBoolItem(const Reflection::TypedPropertyDescriptor<bool>& descriptor, CPropGrid* grid)
    : XItem(descriptor, grid) {
    SetCheckBoxStyle(win::TRUE);
}

// An empty text stands for instances that disagree. It is drawn as a themed mixed box when visual
// styles are in use and the button theme is open; otherwise the base class draws the row.
win::BOOL XBoolItem::OnDrawItemValue(win::CDC& dc, win::RECT rect) {
    CSTKPropertyGridPaintManager* paint = m_pGrid ? m_pGrid->GetPaintManager() : nullptr;
    if (IsValueTextEmpty() && paint && paint->UsesVisualStyles() && paint->GetButtonTheme().IsThemeOpen()) {
        const int centre = (rect.top + rect.bottom) / 2;
        // A 13 by 13 box centred in the row: left 100, top 20 and bottom 38 give a centre of 29
        // and a box from (99, 23) to (112, 36).
        win::RECT box{rect.left - 1, centre - 6, rect.left + 12, centre + 7};
        paint->GetButtonTheme().DrawThemeBackground(dc.GetSafeHdc(), kPropGridCheckPart,
                                                    GetReadOnly() ? kPropGridMixedDisabled : kPropGridMixedNormal, &box,
                                                    nullptr);
        return win::TRUE;
    }
    return XItem::OnDrawItemValue(dc, rect);
}

// Enum.

EnumItem::EnumItem(const Reflection::EnumPropertyDescriptor& descriptor, CPropGrid* grid) : XItem(descriptor, grid) {
    // Each entry pairs a name with its enum number, so the row's value is the number itself and
    // not a position in the list.
    const Reflection::EnumDescriptor& values = descriptor.enumDescriptor;
    for (const Reflection::EnumDescriptor::Item* item : values.getItems())
        GetConstraints()->AddConstraint(item->getName().c_str(), item->value);
}

// Vector3.

Vector3Item::Vector3Item(const Reflection::TypedPropertyDescriptor<V3D::Vector3>& descriptor, CPropGrid* grid)
    : XVector3Base(descriptor, grid) {}

// The parsed vector is thrown away: it only decides whether the text is acceptable, and
// GetItemValue parses it again after the edit is taken.
win::BOOL Vector3Item::OnAfterEdit(win::CString& value) {
    V3D::Vector3 read(0, 0, 0);
    if (!StringConverter<V3D::Vector3>::convertToValue(value.str(), read))
        return win::FALSE;
    return XVector3Base::OnAfterEdit(value);
}

void Vector3Item::OnAddChildItem() {
    XVector3Base::OnAddChildItem();
    // A second call must not add the components again; the first pointer tells whether they exist.
    if (components[0])
        return;
    for (int k = 0; k < 3; ++k) {
        components[k] = new Vector3ComponentItem(descriptor(), grid(), k);
        AddChildItem(components[k]);
    }
    // The components show without a click: a vector is edited by them.
    Expand();
}

// Passes the refresh on to the component rows, which do not exist until OnAddChildItem has run.
void Vector3Item::Refresh(const CPropGrid::InstancesByClass& instances) {
    XVector3Base::Refresh(instances);
    for (Vector3ComponentItem* component : components)
        if (component)
            component->Refresh(instances);
}

// A row for one coordinate of the vector. It uses the parent's descriptor, so it reads whole
// vectors and narrows showing, comparing and writing to its own coordinate. The index must be 0, 1
// or 2, as it also picks the caption.
Vector3ComponentItem::Vector3ComponentItem(const Reflection::TypedPropertyDescriptor<V3D::Vector3>& descriptor,
                                           CPropGrid* grid, int index)
    : XVector3Base(descriptor, grid), index(index) {
    static const char* const names[3] = {"x", "y", "z"};
    SetCaption(names[index]);
}

namespace {
// Returns a reference, so it serves for reading and writing; callers with a const vector copy it
// first.
float& propGridComponent(V3D::Vector3& v, int index) { return index == 0 ? v.x : index == 1 ? v.y : v.z; }
}  // namespace

// Puts the typed number into the vector shown last: with (1, 2, 3), index 1 and "5" the result is
// (1, 5, 3). A text that is no number leaves the vector as it was shown. Only the coordinate at
// index counts, since SetPropertyValue ignores the others.
V3D::Vector3 Vector3ComponentItem::GetItemValue() {
    V3D::Vector3 value = lastShown;
    float component = 0;
    if (StringConverter<float>::convertToValue(GetValue().str(), component))
        propGridComponent(value, index) = component;
    return value;
}

void Vector3ComponentItem::SetItemValue(const V3D::Vector3& value) {
    // Kept in full precision, unlike the text, which is rounded to three digits.
    lastShown = value;
    V3D::Vector3 copy = value;
    SetValue(propGridFormat("%.3g", propGridComponent(copy, index)).c_str());
}

// Looks at one coordinate only: for (1, 2, 3) and (1, 9, 3) the x and z rows show 1 and 3, while
// the y row and the parent are empty.
bool Vector3ComponentItem::EqualValues(const V3D::Vector3& a, const V3D::Vector3& b) {
    V3D::Vector3 x = a, y = b;
    return propGridComponent(x, index) == propGridComponent(y, index);
}

// Replaces one coordinate and keeps the instance's other two: writing 5 at index 1 turns (7, 8, 9)
// into (7, 5, 9). Reading and writing happen under one lock, so a change made in between cannot be
// lost. The undo in ApplyToInstances comes through here too and restores only this coordinate.
void Vector3ComponentItem::SetPropertyValue(Instance* instance, const V3D::Vector3& value) {
    DataModel::Lock lock(grid()->dataModel());
    V3D::Vector3 current = descriptor().getValue(instance);
    V3D::Vector3 copy = value;
    propGridComponent(current, index) = propGridComponent(copy, index);
    descriptor().setValue(instance, current);
}

// Brick colour.

namespace {

// The palette of a brick colour row's drop-down: a picked cell ends the
// drop-down at once (a control of a popup tool bar leaves menus open).
class CPropGridBrickPalette : public CVantorControlColorSelector {
public:
    void OnExecute() override {
        // The base class handles the pick before the tracking ends, because OnInplaceButtonDown
        // reads the palette's colour as soon as the drop-down returns.
        CVantorControlColorSelector::OnExecute();
        CSTKMouseManager::Instance().SendTrackLostAll();
    }
};

}  // namespace

CPropertyGridItemBrickColor::CPropertyGridItemBrickColor(const char* caption) : CSTKPropertyGridItemColor(caption, 0) {
    SetFlags(STK_GRID_FLAG_COMBO);
    // The starting text names the palette colour closest to black, matching the 0 given to the
    // base class.
    m_strValue = BrickColor::closest(propGridColor3(0)).name().c_str();
}

// Keeps the stored colour, the bound variable and the text in step. The colour is stored as given,
// while the text is the name of the closest palette entry.
void CPropertyGridItemBrickColor::SetColor(win::COLORREF color) {
    m_clrValue = color;
    if (m_pBindColor)
        *m_pBindColor = color;
    CSTKPropertyGridItem::SetValue(BrickColor::closest(propGridColor3(color)).name().c_str());
}

// An empty or null text means no common colour, so the stored colour is cleared as well. A name is
// turned into its palette colour and goes through SetColor.
void CPropertyGridItemBrickColor::SetValue(const char* value) {
    if (!value || !*value) {
        m_clrValue = kSTKNoColor;
        CSTKPropertyGridItem::SetValue("");
        return;
    }
    SetColor(brickColorRef(BrickColor::parse(value).number()));
}

// Opens the palette under the row, waits for the choice and hands it on as an ordinary text edit.
// Nothing opens when the row is read-only, when the notification returns 1, or when the edit
// request is refused.
void CPropertyGridItemBrickColor::OnInplaceButtonDown(CSTKPropertyGridInplaceButton* button) {
    if (GetReadOnly())
        return;
    if (Notify(STK_GRID_BUTTON_DOWN, reinterpret_cast<win::LPARAM>(button)) == 1)
        return;
    if (!OnRequestEdit())
        return;
    // This class does not itself derive from CPropGrid::Item, so the grid is reached through the
    // row class derived from both.
    auto* item = dynamic_cast<XBrickColorItem*>(this);
    CPropGrid* grid = item ? item->grid() : nullptr;
    win::RECT rect = GetItemRect();
    if (m_pGrid && m_pGrid->GetSafeHwnd()) {
        // The item's rectangle is in the grid's client coordinates, while the popup is placed in
        // screen coordinates.
        win::POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        win::ClientToScreen(m_pGrid->GetSafeHwnd(), &corners[0]);
        win::ClientToScreen(m_pGrid->GetSafeHwnd(), &corners[1]);
        rect = win::RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    win::CWnd* mainWindow = (win::AfxGetApp() ? win::AfxGetApp()->GetMainWnd() : nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(mainWindow);
    CSTKPopupToolBar* popup = CSTKPopupToolBar::CreatePopupToolBar(frame ? frame->GetCommandBars() : nullptr);
    if (!popup)
        return;
    auto* palette = new CPropGridBrickPalette;
    popup->GetControls()->Add(palette);
    // A row whose instances disagree has no text, and the palette then opens without a preset
    // colour.
    if (GetValue().GetLength() > 0)
        palette->SetColor(GetColor());
    // Read back from the palette, so that the later comparison sets two colours of the same
    // palette control against each other.
    const win::COLORREF initial = palette->GetColor();
    // The shown instances at the start: a document change while the palette
    // is open drops the choice.
    const DataModel* model = grid ? grid->dataModel() : nullptr;
    const int tracked = CSTKCommandBars::TrackPopupMenu(popup, 0x88, rect.right, rect.bottom, mainWindow);
    // The palette belongs to the popup's controls, so it must be read before the popup is
    // released.
    const win::COLORREF chosen = palette->GetColor();
    popup->InternalRelease();
    // A cancelled drop-down, no colour or the same colour writes nothing, and so makes no waypoint
    // either.
    if (!tracked || chosen == kSTKNoColor || chosen == initial)
        return;
    if (grid && grid->dataModel() != model)
        return;
    // Passing the name on reuses the normal path: SetValue stores the colour, GetItemValue reads
    // it, and ApplyToInstances writes it.
    OnValueChanged(BrickColor::closest(propGridColor3(chosen)).name().c_str());
}

XBrickColorItem::XBrickColorItem(const Reflection::TypedPropertyDescriptor<BrickColor>& descriptor, CPropGrid* grid)
    : XItem(descriptor, grid) {}

win::BOOL XBrickColorItem::OnDrawItemValue(win::CDC& dc, win::RECT rect) {
    // Refresh empties only the text for differing values, so m_clrValue may still hold the first
    // instance's colour, which must not be drawn.
    if (IsValueTextEmpty())
        return win::FALSE;
    return XItem::OnDrawItemValue(dc, rect);
}

// References and scripts.

RefItem::RefItem(const Reflection::RefPropertyDescriptor& descriptor, CPropGrid* grid)
    : XStringItem(descriptor, grid), reference(&descriptor) {
    SetReadOnly(win::TRUE);
}

// Compares the targets by identity and not by name: two different targets with the same name give
// an empty row. A target that is null, is no Instance or could not be read also shows as empty.
// After a mismatch the row stays visible, since met is already set.
void RefItem::Refresh(const CPropGrid::InstancesByClass& instances) {
    bool met = false;
    const Reflection::DescribedBase* first = nullptr;
    for (const std::shared_ptr<Instance>& instance : shownInstances(instances)) {
        const Reflection::DescribedBase* target = nullptr;
        try {
            target = reference->getRefValue(instance.get());
        } catch (const std::exception&) {
        }
        if (!met) {
            const auto* named = dynamic_cast<const Instance*>(target);
            CSTKPropertyGridItem::SetValue(named ? named->getName().c_str() : "");
            first = target;
            met = true;
        } else if (target != first) {
            CSTKPropertyGridItem::SetValue("");
            break;
        }
    }
    showRow(met);
}

ScriptItem::ScriptItem(const Reflection::PropertyDescriptor& descriptor, CPropGrid* grid)
    : XStringItem(descriptor, grid) {
    // Swaps text editing for a button: the source is opened in the script editor and not typed
    // into the row.
    SetFlags((GetFlags() | STK_GRID_FLAG_EXPAND) & ~static_cast<win::UINT>(STK_GRID_FLAG_EDIT));
    CSTKPropertyGridItem::SetValue("(Script)");
}

// Never reads the source, so the fixed text stays even when the scripts differ; only the row's
// visibility is decided here.
void ScriptItem::Refresh(const CPropGrid::InstancesByClass& instances) {
    bool any = false;
    for (const Reflection::ClassDescriptor* c : classes()) {
        auto found = instances.find(c);
        if (found != instances.end() && !found->second.empty())
            any = true;
    }
    showRow(any);
}

void ScriptItem::OnInplaceButtonDown(CSTKPropertyGridInplaceButton*) { OpenScripts(); }

// Collects the scripts under the lock but opens the editors after releasing it. The shared
// pointers keep the scripts alive in between.
void ScriptItem::OpenScripts() {
    std::vector<std::shared_ptr<Script>> scripts;
    {
        DataModel::Lock lock(grid()->dataModel());
        for (const std::shared_ptr<Instance>& instance : shownInstances(grid()->instancesByClass()))
            if (auto script = std::dynamic_pointer_cast<Script>(instance))
                scripts.push_back(script);
    }
    for (const std::shared_ptr<Script>& script : scripts)
        openScriptEditor(script);
}

// Content.

PropGridFileChooser& propGridFileChooser() {
    // Created once and returned by reference, so a caller can put another chooser in its place. On
    // cancel the path is left untouched.
    static PropGridFileChooser chooser = [](const char* filter, std::string* path) {
        win::CFileDialog dialog(win::TRUE, nullptr, nullptr, 0, filter, nullptr);
        if (dialog.DoModal() != win::IDOK)
            return false;
        *path = dialog.GetPathName().str();
        return true;
    };
    return chooser;
}

namespace {

// Opens a chosen file for storing: refused (with the reason) when it is
// missing, empty where that matters, or larger than the content limit.
bool propGridOpenChosen(const std::string& path, std::ifstream& stream, std::string* error) {
    struct stat info {};
    // A directory or other special file counts as not found.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = "File not found.";
        return false;
    }
    // Checked before the file is opened; a file of exactly the limit is accepted.
    if (static_cast<long long>(info.st_size) > kPropGridContentLimit) {
        *error = "The file " + path + " is larger than the content limit of " +
                 std::to_string(kPropGridContentLimit / (1024 * 1024)) + " MB.";
        return false;
    }
    stream.open(path, std::ios::in | std::ios::binary);
    // The file may exist and still be unreadable, or vanish after the size check, so opening is
    // tested separately.
    if (!stream) {
        *error = "File not found.";
        return false;
    }
    return true;
}

// Runs before content is stored, under the data-model lock; a grid without a data model skips it.
void propGridEnsureContentProvider(CPropGrid* grid) {
    if (DataModel* model = grid->dataModel()) {
        DataModel::Lock lock(model);
        ServiceProvider::create<ContentProvider>(model);
    }
}

}  // namespace

// Throws for a missing or empty file, so callers need a handler. A format without a case here
// gives an empty string, which TextureItem::StoreFile turns into the null name.
std::string propGridTextureMimeType(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || info.st_size == 0)
        throw std::runtime_error("File not found.");
    switch (V3D::GImage::resolveFormat(path)) {
    case V3D::GImage::JPEG: return "image/jpeg";
    case V3D::GImage::BMP: return "image/bmp";
    case V3D::GImage::ICO: return "image/vnd.microsoft.icon";
    case V3D::GImage::PNG: return "image/png";
    default: return "";
    }
}

template <class Id>
ContentItem<Id>::ContentItem(const Reflection::TypedPropertyDescriptor<Id>& descriptor, CPropGrid* grid)
    : XItem<Id, CSTKPropertyGridItem, Reflection::TypedPropertyDescriptor<Id>>(descriptor, grid) {
    this->SetFlags(this->GetFlags() | STK_GRID_FLAG_COMBO);
    // OnValueChanged knows the entries by position, 0 for Browse and 1 for Clear, so their order
    // must not change.
    this->GetConstraints()->AddConstraint("Browse...", 0, 57601);
    this->GetConstraints()->AddConstraint("Clear", 1, 57632);
}

// An entry acts only when both its position and its text match: "Clear" chosen from the list
// empties the property, while the same word typed later is taken as an address. The row is marked
// dirty in every case, so a cancelled file dialog brings back the instances' value.
template <class Id>
void ContentItem<Id>::OnValueChanged(const char* text) {
    CSTKPropertyGridItemConstraints* entries = this->GetConstraints();
    const int current = entries->GetCurrent();
    // An entry acts once, when it is what was just chosen; a text typed
    // afterwards is an address again.
    entries->SetCurrent(-1);
    const std::string typed = text ? text : "";
    if (current == 0 && typed == entries->GetAt(0).str())
        Browse();
    else if (current == 1 && typed == entries->GetAt(1).str())
        this->ApplyToInstances(Id());
    else
        this->ApplyToInstances(Id(ContentId(typed)));
    this->grid()->markDirty(this);
}

template class ContentItem<Soundscape::SoundId>;
template class ContentItem<TextureId>;

SoundItem::SoundItem(const Reflection::TypedPropertyDescriptor<Soundscape::SoundId>& descriptor, CPropGrid* grid)
    : ContentItem(descriptor, grid) {
    CSTKPropertyGridItem::SetValue("(Sound)");
}

void SoundItem::Browse() {
    std::string path;
    // The filter is made of pairs of description and patterns separated by bars, with a double bar
    // at the end.
    if (propGridFileChooser()("Sounds (*.wav;*.mp3;*.mid;*.ogg;*.wma)|*.wav; *.mp3; *.mid; *.ogg; *.wma|"
                              "All Files (*.*)|*.*||",
                              &path))
        StoreFile(path);
}

void SoundItem::StoreFile(const std::string& path) {
    std::ifstream stream;
    std::string error;
    // A refused file ends here, before anything is stored or any instance is changed.
    if (!propGridOpenChosen(path, stream, &error)) {
        grid()->reportError(error);
        return;
    }
    propGridEnsureContentProvider(grid());
    const ContentId stored = ContentProvider::storeHashedContent(stream, Name::declare("audio/x-wav"));
    // Goes straight to ApplyToInstances, since the new id comes from the store and not from the
    // row's text; OnValueChanged marks the row dirty after Browse returns.
    ApplyToInstances(Soundscape::SoundId(stored));
}

TextureItem::TextureItem(const Reflection::TypedPropertyDescriptor<TextureId>& descriptor, CPropGrid* grid)
    : ContentItem(descriptor, grid) {
    CSTKPropertyGridItem::SetValue("(Texture)");
}

void TextureItem::Browse() {
    std::string path;
    if (propGridFileChooser()("Images (*.jpg;*.jpeg;*.tga;*.bmp;*.ico;*.png)|*.jpg; *.jpeg; *.tga; *.bmp; *.ico; "
                              "*.png|All Files (*.*)|*.*||",
                              &path))
        StoreFile(path);
}

void TextureItem::StoreFile(const std::string& path) {
    std::ifstream stream;
    std::string error;
    std::string mime;
    // An empty image passes propGridOpenChosen, and then propGridTextureMimeType throws; the
    // handler reports it, and nothing is stored.
    try {
        if (!propGridOpenChosen(path, stream, &error)) {
            grid()->reportError(error);
            return;
        }
        mime = propGridTextureMimeType(path);
    } catch (const std::exception& e) {
        grid()->reportError(e.what());
        return;
    }
    propGridEnsureContentProvider(grid());
    const ContentId stored =
        ContentProvider::storeHashedContent(stream, mime.empty() ? Name::getNullName() : Name::declare(mime.c_str()));
    ApplyToInstances(TextureId(stored));
}

// Choosing the row of a property.

CPropGrid::Item* makePropGridItem(const Reflection::PropertyDescriptor& d, CPropGrid* grid,
                                  CSTKPropertyGridItem** row) {
    using namespace Reflection;
    // Every row object has two bases, the toolkit item and CPropGrid::Item, at different
    // addresses. Converting from the concrete type sets both pointers correctly.
    auto make = [row](auto* item) -> CPropGrid::Item* {
        *row = item;
        return item;
    };
    // The specific types are tried first, and the text row comes last because it would take
    // anything that has a string form.
    if (auto* p = dynamic_cast<const TypedPropertyDescriptor<bool>*>(&d))
        return make(new XBoolItem(*p, grid));
    if (auto* p = dynamic_cast<const TypedPropertyDescriptor<float>*>(&d))
        return make(new XFloatItem(*p, grid));
    if (auto* p = dynamic_cast<const TypedPropertyDescriptor<int>*>(&d))
        return make(new XIntItem(*p, grid));
    if (auto* p = dynamic_cast<const TypedPropertyDescriptor<V3D::Color3>*>(&d))
        return make(new XColor3Item(*p, grid));
    if (auto* p = dynamic_cast<const TypedPropertyDescriptor<BrickColor>*>(&d))
        return make(new XBrickColorItem(*p, grid));
    if (auto* p = dynamic_cast<const TypedPropertyDescriptor<V3D::Vector3>*>(&d))
        return make(new Vector3Item(*p, grid));
    if (auto* p = dynamic_cast<const EnumPropertyDescriptor*>(&d))
        return make(new EnumItem(*p, grid));
    if (auto* p = dynamic_cast<const RefPropertyDescriptor*>(&d))
        return make(new RefItem(*p, grid));
    // Only the Source property declared by Script itself in the Data category matches. The test
    // must come before the text row, which could otherwise claim the property.
    if (&d.getOwner() == &Script::classDescriptor() && d.getName().toString() == "Source" &&
        d.getCategory().toString() == "Data")
        return make(new ScriptItem(d, grid));
    if (auto* p = dynamic_cast<const TypedPropertyDescriptor<TextureId>*>(&d))
        return make(new TextureItem(*p, grid));
    if (auto* p = dynamic_cast<const TypedPropertyDescriptor<Soundscape::SoundId>*>(&d))
        return make(new SoundItem(*p, grid));
    if (d.hasStringValue())
        return make(new XStringItem(d, grid));
    // Here *row is left untouched, so the caller must test the result before using it.
    return nullptr;
}

}  // namespace VNT
