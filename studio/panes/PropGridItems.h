// The rows of the property grid, one kind per value type: XItem joins a
// toolkit row to one reflected property. A row shows the common value of
// the shown instances that have the property, or an empty text when they
// disagree; an edit is written to every one of them under the data-model
// lock and ends in one change-history waypoint named after the property.
// The edit is all or none: when one write fails, those already made are
// undone, no waypoint is made and the error is shown.
#pragma once

#include "core/BrickColor.h"
#include "core/content/ContentId.h"
#include "core/reflection/PropertyDescriptor.h"
#include "studio/panes/PropGrid.h"
#include "toolkit/propertygrid/item/PropertyGridItem.h"
#include "toolkit/propertygrid/item/PropertyGridItemKinds.h"

#include "V3D/Color3.h"
#include "V3D/Vector3.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

template <class T, class Base, class Descriptor>
class XItem : public Base, public CPropGrid::Item {
public:
    XItem(const Descriptor& descriptor, CPropGrid* grid);

    virtual T GetItemValue();
    virtual void SetItemValue(const T& value);
    virtual bool EqualValues(const T& a, const T& b);
    virtual void SetPropertyValue(Instance* instance, const T& value);
    virtual bool IsValueTextEmpty() { return this->GetValue().IsEmpty() != 0; }

    T GetPropertyValue(Instance* instance);
    // Writes the value to every shown instance that has the property: all
    // or none.
    void ApplyToInstances(const T& value);

    void OnValueChanged(const char* text) override;
    void Refresh(const CPropGrid::InstancesByClass& instances) override;

    const Descriptor& descriptor() const { return *propertyDescriptor; }

protected:
    // Reads one instance without taking the lock (the caller holds it).
    T readValue(Instance* instance);
    // Shows or hides the row; the grid lays its rows out once per update.
    void showRow(bool show);

    const Descriptor* propertyDescriptor;
};

using XFloatItem = XItem<float, CSTKPropertyGridItem, Reflection::TypedPropertyDescriptor<float>>;
using XIntItem = XItem<int, CSTKPropertyGridItem, Reflection::TypedPropertyDescriptor<int>>;
using XStringItem = XItem<std::string, CSTKPropertyGridItem, Reflection::PropertyDescriptor>;
using XColor3Item = XItem<V3D::Color3, CSTKPropertyGridItemColor, Reflection::TypedPropertyDescriptor<V3D::Color3>>;
using XVector3Base = XItem<V3D::Vector3, CSTKPropertyGridItem, Reflection::TypedPropertyDescriptor<V3D::Vector3>>;

class XBoolItem : public XItem<bool, CSTKPropertyGridItemBool, Reflection::TypedPropertyDescriptor<bool>> {
public:
    XBoolItem(const Reflection::TypedPropertyDescriptor<bool>& descriptor, CPropGrid* grid);
    // The check box, with a mixed state when the instances disagree.
    win::BOOL OnDrawItemValue(win::CDC& dc, win::RECT rect) override;
};

class EnumItem : public XItem<int, CSTKPropertyGridItemEnum, Reflection::EnumPropertyDescriptor> {
public:
    EnumItem(const Reflection::EnumPropertyDescriptor& descriptor, CPropGrid* grid);
};

class Vector3ComponentItem;

// A Vector3 row "x, y, z" with its three component rows.
class Vector3Item : public XVector3Base {
public:
    Vector3Item(const Reflection::TypedPropertyDescriptor<V3D::Vector3>& descriptor, CPropGrid* grid);
    // Only a text that reads as three numbers is taken.
    win::BOOL OnAfterEdit(win::CString& value) override;
    // Joining the grid makes the "x", "y" and "z" rows.
    void OnAddChildItem() override;
    void Refresh(const CPropGrid::InstancesByClass& instances) override;
    Vector3ComponentItem* component(int index) const { return components[index]; }

private:
    Vector3ComponentItem* components[3] = {nullptr, nullptr, nullptr};
};

// One component of a Vector3 row: an edit changes only that component of
// each instance.
class Vector3ComponentItem : public XVector3Base {
public:
    Vector3ComponentItem(const Reflection::TypedPropertyDescriptor<V3D::Vector3>& descriptor, CPropGrid* grid,
                         int index);
    V3D::Vector3 GetItemValue() override;
    void SetItemValue(const V3D::Vector3& value) override;
    bool EqualValues(const V3D::Vector3& a, const V3D::Vector3& b) override;
    void SetPropertyValue(Instance* instance, const V3D::Vector3& value) override;

private:
    int index;
    V3D::Vector3 lastShown{0, 0, 0};
};

// A colour row that names the nearest brick colour and offers the brick
// colour palette.
class CPropertyGridItemBrickColor : public CSTKPropertyGridItemColor {
public:
    explicit CPropertyGridItemBrickColor(const char* caption);
    void SetColor(win::COLORREF color) override;
    void SetValue(const char* value) override;
    void OnInplaceButtonDown(CSTKPropertyGridInplaceButton* button) override;
};

class XBrickColorItem
    : public XItem<BrickColor, CPropertyGridItemBrickColor, Reflection::TypedPropertyDescriptor<BrickColor>> {
public:
    XBrickColorItem(const Reflection::TypedPropertyDescriptor<BrickColor>& descriptor, CPropGrid* grid);
    // No swatch while the instances disagree.
    win::BOOL OnDrawItemValue(win::CDC& dc, win::RECT rect) override;
};

// A reference: the referenced instance's Name, read-only.
class RefItem : public XStringItem {
public:
    RefItem(const Reflection::RefPropertyDescriptor& descriptor, CPropGrid* grid);
    void Refresh(const CPropGrid::InstancesByClass& instances) override;
    void OnValueChanged(const char*) override {}

private:
    const Reflection::RefPropertyDescriptor* reference;
};

// A script's "Source": "(Script)" with a "..." button opening the script
// editor on each shown script.
class ScriptItem : public XStringItem {
public:
    ScriptItem(const Reflection::PropertyDescriptor& descriptor, CPropGrid* grid);
    void Refresh(const CPropGrid::InstancesByClass& instances) override;
    void OnInplaceButtonDown(CSTKPropertyGridInplaceButton* button) override;
    // Opens one editor per shown script, in order.
    void OpenScripts();
};

// A content address row: typed URL, "Browse..." (a file stored as
// content) and "Clear".
template <class Id>
class ContentItem : public XItem<Id, CSTKPropertyGridItem, Reflection::TypedPropertyDescriptor<Id>> {
public:
    ContentItem(const Reflection::TypedPropertyDescriptor<Id>& descriptor, CPropGrid* grid);
    void OnValueChanged(const char* text) override;
    virtual void Browse() = 0;
    // Stores the chosen file as content and writes its address; a file too
    // large or unreadable is refused with a message.
    virtual void StoreFile(const std::string& path) = 0;
};

class SoundItem : public ContentItem<Soundscape::SoundId> {
public:
    SoundItem(const Reflection::TypedPropertyDescriptor<Soundscape::SoundId>& descriptor, CPropGrid* grid);
    void Browse() override;
    void StoreFile(const std::string& path) override;
};

class TextureItem : public ContentItem<TextureId> {
public:
    TextureItem(const Reflection::TypedPropertyDescriptor<TextureId>& descriptor, CPropGrid* grid);
    void Browse() override;
    void StoreFile(const std::string& path) override;
};

// The largest file a sound or texture row stores as content.
constexpr long long kPropGridContentLimit = 64LL * 1024 * 1024;

// The file chooser of the content rows (filter in the dialog's "a|b||"
// form): true with the chosen path. The file-open dialog by default;
// tests put their own.
using PropGridFileChooser = std::function<bool(const char* filter, std::string* path)>;
PropGridFileChooser& propGridFileChooser();

// The mime type a texture file is stored with, from its detected format
// (empty for formats without one); throws when the file cannot be read.
std::string propGridTextureMimeType(const std::string& path);

}  // namespace VNT
