/*
 * Keeps one constant table of texts with fixed indices and hands each entry to the name dictionary
 * when registration asks for it.
 */
#include "world/model/WorldNames.h"

#include "core/Name.h"

namespace VNT {

namespace {

// The index is written out and is not the position in the table: it jumps from 7 to 9 and from 37
// to 1000.
const WorldName names[] = {
    {"null", 1},      {"nil", 2},         {"xsi:nil", 3},  {"xsi:type", 4},  {"xmlns:xsi", 5}, {"root", 6},
    {"referent", 7},  {"vantor", 9},      {"version", 10}, {"External", 11}, {"Ref", 12},      {"token", 13},
    {"name", 14},     {"Refs", 21},       {"X", 23},       {"Y", 24},        {"Z", 25},        {"R00", 26},
    {"R01", 27},      {"R02", 28},        {"R10", 29},     {"R11", 30},      {"R12", 31},      {"R20", 32},
    {"R21", 33},      {"R22", 34},        {"R", 35},       {"G", 36},        {"B", 37},        {"Part", 1000},
    {"CFrame", 1001}, {"Position", 1002}, {"Model", 2000},
};

}  // namespace

const WorldName* worldNamesBegin() { return names; }
// One past the last entry; the division counts correctly because names is a true array here.
const WorldName* worldNamesEnd() { return names + sizeof names / sizeof names[0]; }

void declareWorldNames() {
    for (const WorldName* n = worldNamesBegin(); n != worldNamesEnd(); ++n)
        Name::declare(n->text, n->index);
}

}  // namespace VNT
