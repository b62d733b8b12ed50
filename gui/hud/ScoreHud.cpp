/*
 * Draws the score board in one of two layouts, chosen anew on each frame by boardMode from what
 * the players hold. The plain layout takes its strings from buildGrid; the team layout takes
 * names, values and totals from gatherTable. Both then keep the same order: fit the texts into a
 * BoardLayout, call place to get the rectangle, draw the background, then the text over it. Only
 * the service pointers are held between frames, and readServices renews them when the provider
 * changes.
 */
#include "gui/hud/ScoreHud.h"

#include "core/ServiceProvider.h"
#include "gui/chat/NameColor.h"
#include "gui/hud/BoardLayout.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "world/interfaces/Adorn.h"
#include "world/model/RunService.h"
#include "world/services/Team.h"
#include "world/services/Teams.h"
#include "world/values/Value.h"

#include <map>

namespace VNT {

namespace {

// Applies to the plain board only; the team board fits and draws names in full.
constexpr std::size_t nameCut = 16;

// An instance that is not a Player counts as neutral, so it cannot switch the board to a team
// layout.
bool isNeutral(const Instance* player) {
    const auto* p = dynamic_cast<const Network::Player*>(player);
    return !p || p->getNeutral();
}

// Player names are drawn this many pixels right of their team's name.
constexpr float playerIndent = 5.0f;

// The team board's data for one frame. Columns stand in the order in which their statistics were
// first met, and values is keyed by player name and then statistic name. teamPlayers is keyed by
// whatever getTeamFromPlayer returned, but only keys that are children of Teams get totals and
// rows.
struct ScoreTable {
    std::vector<std::string> columns;
    std::map<const Team*, std::vector<std::string>> teamPlayers;
    std::map<std::string, std::map<std::string, std::int32_t>> values;
    std::map<const Team*, std::map<std::string, std::int32_t>> teamTotals;

    // The player's value of the statistic in column k, 0 when it has none.
    std::int32_t valueOf(const std::string& name, std::size_t k) const {
        // Uses find instead of operator[], which would insert empty entries and could not be
        // called from a const method.
        const auto player = values.find(name);
        if (player == values.end())
            return 0;
        const auto found = player->second.find(columns[k]);
        return found == player->second.end() ? 0 : found->second;
    }
};

template <class T>
bool listHas(const std::vector<T>& list, const T& value) {
    for (const T& item : list)
        if (item == value)
            return true;
    return false;
}

const V3D::Color4 white(1.0f, 1.0f, 1.0f, 1.0f);
const V3D::Color4 clear(0.0f, 0.0f, 0.0f, 0.0f);
const V3D::Color4 translucent(0.6f, 0.6f, 0.6f, 0.6f);

// Works in two passes: the first collects columns, members and values from all players, the second
// sums them per team. The sums have to wait, since a later player can still add a column or a
// member.
ScoreTable gatherTable(const Teams& teams, const Network::Players& players) {
    ScoreTable table;
    if (auto list = players.getPlayers())
        for (const auto& player : *list) {
            const Team* team = teams.getTeamFromPlayer(player.get());
            auto& names = table.teamPlayers[team];
            names.push_back(player->getName());
            const Instance* stats = player->findFirstChildByName("leaderstats");
            auto children = stats ? stats->getChildren() : nullptr;
            // A player without statistics is already in the team's list at this point, so the row
            // still appears, with 0 in each column.
            if (!children)
                continue;
            for (const auto& child : *children) {
                // Children of other types add no column here, whereas buildGrid gives them a
                // header with an empty cell.
                const auto* value = dynamic_cast<const IntValue*>(child.get());
                if (!value)
                    continue;
                if (!listHas(table.columns, child->getName()))
                    table.columns.push_back(child->getName());
                if (!listHas(names, player->getName()))
                    names.push_back(player->getName());
                table.values[player->getName()][child->getName()] = value->getValue();
            }
        }
    if (auto teamList = teams.getChildren())
        for (const auto& child : *teamList)
            if (const auto* team = dynamic_cast<const Team*>(child.get()))
                for (std::size_t k = 0; k < table.columns.size(); ++k) {
                    std::int32_t total = 0;
                    // Adds as unsigned because signed overflow is undefined behaviour; a total
                    // past the limit wraps, so 2147483647 plus 1 becomes -2147483648.
                    for (const std::string& name : table.teamPlayers[team])
                        total = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) +
                                                          static_cast<std::uint32_t>(table.valueOf(name, k)));
                    table.teamTotals[team][table.columns[k]] = total;
                }
    return table;
}

// Widens the columns for every text the team board draws: the header, the
// teams' rows and their players' rows.
void fitTeamBoard(BoardLayout& layout, ScoreTable& table, const Instances* teamList, bool withHeader) {
    if (withHeader) {
        layout.fit(0, "Team");
        for (std::size_t k = 0; k < table.columns.size(); ++k)
            layout.fit(k + 1, table.columns[k]);
    }
    if (!teamList)
        return;
    for (const auto& child : *teamList) {
        const auto* team = dynamic_cast<const Team*>(child.get());
        if (!team)
            continue;
        layout.fit(0, team->getName());
        for (std::size_t k = 0; k < table.columns.size(); ++k)
            layout.fit(k + 1, std::to_string(table.teamTotals[team][table.columns[k]]));
        for (const std::string& name : table.teamPlayers[team]) {
            // Takes the same indent as the drawing in drawTeamBoard; the two have to change
            // together or the fitted width no longer matches the drawn text.
            layout.fit(0, name, playerIndent);
            for (std::size_t k = 0; k < table.columns.size(); ++k)
                layout.fit(k + 1, std::to_string(table.valueOf(name, k)));
        }
    }
}

}  // namespace

ScoreHud::ScoreHud(ServiceProvider* provider) { readServices(provider); }

// Without a provider both pointers become null, which boardMode, buildGrid and drawTeamBoard check
// for before using players.
void ScoreHud::readServices(ServiceProvider* provider) {
    runService = provider ? provider->create<RunService>() : nullptr;
    players = provider ? provider->create<Network::Players>() : nullptr;
}

// The services are held as raw pointers, so they are read again from the new provider instead of
// being left pointing at the old one's.
void ScoreHud::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    GuiItem::onServiceProviderChanged(oldProvider, newProvider);
    readServices(newProvider);
}

// One player is enough to set each flag, and not necessarily the same one: a neutral player with
// leaderstats and a non-neutral one without give mode 2.
int ScoreHud::boardMode() const {
    if (!players)
        return 0;
    bool hasStats = false;
    bool hasTeams = false;
    if (auto list = players->getPlayers())
        for (const auto& player : *list) {
            hasStats = hasStats || player->findFirstChildByName("leaderstats");
            hasTeams = hasTeams || !isNeutral(player.get());
        }
    if (hasStats && hasTeams)
        return 2;
    if (hasTeams)
        return 3;
    return hasStats ? 1 : 0;
}

ScoreHud::TextGrid ScoreHud::buildGrid() const {
    TextGrid grid;
    auto list = players ? players->getPlayers() : nullptr;
    if (!list)
        return grid;
    const std::size_t count = list->size();
    // Brings the header and all rows to the same length at once, which keeps the grid rectangular.
    // Cells already filled in earlier rows survive up to the new length; those beyond it are
    // dropped.
    auto resize = [&grid, count](std::size_t columns) {
        grid.header.resize(columns);
        grid.rows.resize(count);
        for (auto& row : grid.rows)
            row.resize(columns);
    };
    for (std::size_t i = 0; i < count; ++i) {
        const Instance* player = (*list)[i].get();
        if (const Instance* stats = player->findFirstChildByName("leaderstats")) {
            auto children = stats->getChildren();
            const std::size_t m = children ? children->size() : 0;
            // Column 0 holds the name, so the statistic at index k - 1 goes to column k; two
            // statistics make three columns.
            resize(m + 1);
            grid.header[0] = "Player";
            grid.rows[i][0] = player->getName();
            for (std::size_t k = 1; k <= m; ++k) {
                const Instance* stat = (*children)[k - 1].get();
                grid.header[k] = stat->getName();
                if (const auto* value = dynamic_cast<const IntValue*>(stat))
                    grid.rows[i][k] = std::to_string(value->getValue());
            }
        } else {
            resize(1);
            grid.header[0] = "Player List";
            grid.rows[i][0] = player->getName();
        }
    }
    // Only longer names are touched, since resize would pad a shorter one with null characters.
    for (auto& row : grid.rows)
        if (!row.empty() && row[0].size() > nameCut)
            row[0].resize(nameCut);
    return grid;
}

void ScoreHud::render2d(Adorn* adorn) {
    const int mode = boardMode();
    if (mode == 0 || mode == 1)
        drawPlainBoard(adorn);
    else
        drawTeamBoard(adorn, mode == 2);
}

void ScoreHud::drawPlainBoard(Adorn* adorn) {
    const TextGrid grid = buildGrid();
    // The header stays empty when players is null or has nobody listed, so this return also
    // protects the use of players further down.
    if (grid.header.empty())
        return;
    const V3D::Rect2D view = adorn->getViewport();
    const float viewWidth = view.x1 - view.x0;
    // The text size follows the view's width: 14 at 1024 wide, 28 at 2048.
    BoardLayout layout(adorn, 14.0f * (viewWidth / 1024.0f), grid.header.size());
    for (std::size_t k = 0; k < grid.header.size(); ++k)
        layout.fit(k, grid.header[k]);
    for (const auto& row : grid.rows)
        for (std::size_t k = 0; k < row.size(); ++k)
            layout.fit(k, row[k]);
    // In a view 1024 wide this asks for about 338, or about 169 when names are the only column.
    float width = 0.33f * viewWidth;
    if (grid.header.size() == 1)
        width /= 2.0f;
    // The header's line, a blank line, the rows and half a line below.
    const V3D::Rect2D r = layout.place(*this, width, static_cast<float>(grid.rows.size()) + 2.5f);
    adorn->rect2d(r, translucent);
    for (std::size_t k = 0; k < grid.header.size(); ++k)
        layout.text(k, grid.header[k], r.y0, white, clear);
    // The list is read again because the colour comes from the full name, while row[0] may have
    // been cut and could give a different colour.
    auto list = players->getPlayers();
    const float line = layout.lineHeight();
    float y = r.y0 + 2.0f * line;
    // Stops at the first row that the layout does not show; the rows after it would lie lower
    // still.
    for (std::size_t i = 0; i < grid.rows.size() && layout.shows(y); ++i) {
        const auto& row = grid.rows[i];
        const V3D::Color3 c = nameColor(list && i < list->size() ? (*list)[i]->getName() : row[0]);
        for (std::size_t k = 0; k < row.size(); ++k)
            layout.text(k, row[k], y, k == 0 ? V3D::Color4(c.r, c.g, c.b, 1.0f) : white, clear);
        y += line;
    }
}

void ScoreHud::drawTeamBoard(Adorn* adorn, bool withHeader) {
    Teams* teams = ServiceProvider::create<Teams>(this);
    if (!teams || !players)
        return;
    ScoreTable table = gatherTable(*teams, *players);
    auto teamList = teams->getChildren();
    const V3D::Rect2D view = adorn->getViewport();
    const float b = (view.x1 - view.x0) / 1024.0f;
    // One column more than there are statistics, for the team and player names.
    BoardLayout layout(adorn, 14.0f * b, table.columns.size() + 1);
    fitTeamBoard(layout, table, teamList.get(), withHeader);
    // Each team takes three lines besides its players: its name, the rule and a blank line. With a
    // header, 5 players and 2 teams ask for 5 + 6 + 3 = 14 lines. n counts players on no team as
    // well, though they get no row.
    const float t = static_cast<float>(teamList ? teamList->size() : 0);
    const float n = static_cast<float>(players->getPlayers() ? players->getPlayers()->size() : 0);
    const V3D::Rect2D r = withHeader ? layout.place(*this, 320.0f * b, n + 3.0f * t + 3.0f)
                                     : layout.place(*this, 240.0f * b, n + 3.0f * t + 2.0f);
    adorn->rect2d(r, translucent);
    const float line = layout.lineHeight();
    float y = r.y0;
    if (withHeader) {
        layout.text(0, "Team", y, white, clear);
        for (std::size_t k = 0; k < table.columns.size(); ++k)
            layout.text(k + 1, table.columns[k], y, white, clear);
        y += line;
    }
    // Without a team list the board ends here, with just the background and the header, if there
    // is one.
    if (!teamList)
        return;
    const V3D::Color4 black(0.0f, 0.0f, 0.0f, 1.0f);
    for (const auto& child : *teamList) {
        const auto* team = dynamic_cast<const Team*>(child.get());
        if (!team)
            continue;
        const V3D::Color3 c = team->getTeamColor().color3();
        const V3D::Color4 color(c.r, c.g, c.b, 1.0f);
        // The team's row has a black outline and its players' rows a clear one, which sets the two
        // apart although they share a colour.
        layout.text(0, team->getName(), y, color, black);
        for (std::size_t k = 0; k < table.columns.size(); ++k)
            layout.text(k + 1, std::to_string(table.teamTotals[team][table.columns[k]]), y, color, black);
        y += line;
        // A rule across the middle of the line under the team's row.
        if (layout.shows(y))
            adorn->line2d(V3D::Vector2(r.x0 + 2.0f, y + line / 2.0f), V3D::Vector2(r.x1 - 2.0f, y + line / 2.0f),
                          color);
        y += line;
        for (const std::string& name : table.teamPlayers[team]) {
            layout.text(0, name, y, color, clear, playerIndent);
            for (std::size_t k = 0; k < table.columns.size(); ++k)
                layout.text(k + 1, std::to_string(table.valueOf(name, k)), y, color, clear);
            y += line;
        }
        // Leaves the blank line that closes the team's group, the third of the lines counted per
        // team in the board's height.
        y += line;
    }
}

}  // namespace VNT
