/*
 * Keeps one process-wide table that pairs each standard colour with the id of its name string and
 * room for the name. STKStandardColors hands out the table itself, and STKLoadStandardColorNames
 * fills the names in place, so whoever holds the pointer sees them after the load.
 */
#include "toolkit/commandbars/controls/StandardColors.h"

#include "toolkit/common/resources/ResourceManager.h"

namespace VNT {

namespace {

// Packs red into the low byte, green into the next and blue above it: rgb(255, 102, 0) gives 255 +
// 26112 = 26367, or 0x0066FF.
constexpr win::COLORREF rgb(int r, int g, int b) { return static_cast<win::COLORREF>(r | (g << 8) | (b << 16)); }

}  // namespace

STKStandardColor* STKStandardColors() {
    // Row i carries id 9900 + i, up to 9939 in row 39. Keep the rows in step with
    // kSTKStandardColorCount: the loader walks the full count, and a missing row would be loaded
    // with id 0.
    static STKStandardColor table[kSTKStandardColorCount] = {
        {rgb(0, 0, 0), 9900, {}},       {rgb(153, 51, 0), 9901, {}},    {rgb(51, 51, 0), 9902, {}},
        {rgb(0, 51, 0), 9903, {}},      {rgb(0, 51, 102), 9904, {}},    {rgb(0, 0, 128), 9905, {}},
        {rgb(51, 51, 153), 9906, {}},   {rgb(51, 51, 51), 9907, {}},    {rgb(128, 0, 0), 9908, {}},
        {rgb(255, 102, 0), 9909, {}},   {rgb(128, 128, 0), 9910, {}},   {rgb(0, 128, 0), 9911, {}},
        {rgb(0, 128, 128), 9912, {}},   {rgb(0, 0, 255), 9913, {}},     {rgb(102, 102, 153), 9914, {}},
        {rgb(128, 128, 128), 9915, {}}, {rgb(255, 0, 0), 9916, {}},     {rgb(255, 153, 0), 9917, {}},
        {rgb(153, 204, 0), 9918, {}},   {rgb(51, 153, 102), 9919, {}},  {rgb(51, 204, 204), 9920, {}},
        {rgb(51, 102, 255), 9921, {}},  {rgb(128, 0, 128), 9922, {}},   {rgb(153, 153, 153), 9923, {}},
        {rgb(255, 0, 255), 9924, {}},   {rgb(255, 204, 0), 9925, {}},   {rgb(255, 255, 0), 9926, {}},
        {rgb(0, 255, 0), 9927, {}},     {rgb(0, 255, 255), 9928, {}},   {rgb(0, 204, 255), 9929, {}},
        {rgb(153, 51, 102), 9930, {}},  {rgb(192, 192, 192), 9931, {}}, {rgb(255, 153, 204), 9932, {}},
        {rgb(255, 204, 153), 9933, {}}, {rgb(255, 255, 153), 9934, {}}, {rgb(204, 255, 204), 9935, {}},
        {rgb(204, 255, 255), 9936, {}}, {rgb(153, 204, 255), 9937, {}}, {rgb(204, 153, 255), 9938, {}},
        {rgb(255, 255, 255), 9939, {}},
    };
    return table;
}

void STKLoadStandardColorNames() {
    STKStandardColor* table = STKStandardColors();
    for (int i = 0; i < kSTKStandardColorCount; ++i)
        CSTKResourceManager::Instance().LoadString(&table[i].strName, table[i].toolTipId);
}

}  // namespace VNT
