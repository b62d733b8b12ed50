// Dialog units follow the measured base units of the template's font.
#include "ResourceTest.h"

#include "platform/res/DialogUnits.h"
#include "platform/res/layouts/DialogTemplate.h"

using namespace win;

namespace {

class DialogUnits : public rt::ResourceTest {};

TEST_F(DialogUnits, ATemplatesRectanglesScaleByTheBaseUnitsOfItsFont) {
    const std::string raw = bytes(toolkit, MAKEINTRESOURCE(9120), RT_DIALOG);
    DialogTemplate d;
    ASSERT_TRUE(readDialogTemplate(reinterpret_cast<const BYTE*>(raw.data()), DWORD(raw.size()), &d));
    DialogBaseUnits units;
    ASSERT_TRUE(dialogBaseUnits(d.face.c_str(), d.pointSize, &units));
    // An 8-point face at 96 pixels per inch: letters a few pixels wide,
    // lines about 11 to 16 pixels high.
    EXPECT_GE(units.x, 4);
    EXPECT_LE(units.x, 9);
    EXPECT_GE(units.y, 11);
    EXPECT_LE(units.y, 16);
    RECT r{d.x, d.y, d.x + d.cx, d.y + d.cy};
    mapDialogUnits(units, &r);
    EXPECT_EQ(r.right, (186 * units.x + 2) / 4);
    EXPECT_EQ(r.bottom, (52 * units.y + 4) / 8);
    const struct {
        RECT in, out;
    } cases[] = {{{0, 0, 4, 8}, {0, 0, units.x, units.y}},
                 {{-4, -8, 8, 16}, {-units.x, -units.y, 2 * units.x, 2 * units.y}}};
    for (const auto& c : cases) {
        RECT m = c.in;
        mapDialogUnits(units, &m);
        EXPECT_EQ(m, c.out);
    }
    EXPECT_FALSE(dialogBaseUnits("MS Shell Dlg", 0, &units));
}

}  // namespace
