#include "gui/hud/ScoreHud.h"

#include "core/ServiceProvider.h"
#include "gui/chat/NameColor.h"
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

constexpr std::size_t nameCut = 16;

bool isNeutral(const Instance* player) {
    const auto* p = dynamic_cast<const Network::Player*>(player);
    return !p || p->getNeutral();
}

struct Columns {
    float x0;
    float w;
    std::size_t n;
    float at(std::size_t k) const {
        if (k == 0)
            return x0;
        return x0 + w / 2.0f + (w / 2.0f) / static_cast<float>(n) * static_cast<float>(k - 1);
    }
};

struct ScoreTable {
    std::vector<std::string> columns;
    std::map<const Team*, std::vector<std::string>> teamPlayers;
    std::map<std::string, std::map<std::string, std::int32_t>> values;
    std::map<const Team*, std::map<std::string, std::int32_t>> teamTotals;
};

template <class T>
bool listHas(const std::vector<T>& list, const T& value) {
    for (const T& item : list)
        if (item == value)
            return true;
    return false;
}

void putText(Adorn* adorn, const std::string& text, float x, float y, float size, const V3D::Color4& color,
             const V3D::Color4& outline) {
    adorn->drawFont2d(text, V3D::Vector2(x, y), size, color, outline, Adorn::XALIGN_LEFT, Adorn::YALIGN_TOP,
                      Adorn::SPACING_PROPORTIONAL);
}

const V3D::Color4 white(1.0f, 1.0f, 1.0f, 1.0f);
const V3D::Color4 clear(0.0f, 0.0f, 0.0f, 0.0f);
const V3D::Color4 translucent(0.6f, 0.6f, 0.6f, 0.6f);

}  // namespace

ScoreHud::ScoreHud(ServiceProvider* provider) { readServices(provider); }

void ScoreHud::readServices(ServiceProvider* provider) {
    runService = provider ? provider->create<RunService>() : nullptr;
    players = provider ? provider->create<Network::Players>() : nullptr;
}

void ScoreHud::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    GuiItem::onServiceProviderChanged(oldProvider, newProvider);
    readServices(newProvider);
}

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
    if (grid.header.empty())
        return;
    const V3D::Rect2D view = adorn->getViewport();
    const float viewWidth = view.x1 - view.x0;
    const float f = 14.0f * (viewWidth / 1024.0f);
    float width = 0.33f * viewWidth;
    if (grid.header.size() == 1)
        width /= 2.0f;
    size = V3D::Vector2(width, f * (static_cast<float>(grid.rows.size()) + 2.5f));
    const V3D::Rect2D r = getRect();
    adorn->rect2d(r, translucent);
    const Columns columns{r.x0, r.x1 - r.x0, grid.header.size()};
    for (std::size_t k = 0; k < grid.header.size(); ++k)
        putText(adorn, grid.header[k], columns.at(k), r.y0, f, white, clear);
    auto list = players->getPlayers();
    float y = r.y0 + 2.0f * f;
    for (std::size_t i = 0; i < grid.rows.size(); ++i) {
        const auto& row = grid.rows[i];
        const V3D::Color3 c = nameColor(list && i < list->size() ? (*list)[i]->getName() : row[0]);
        for (std::size_t k = 0; k < row.size(); ++k)
            putText(adorn, row[k], columns.at(k), y, f, k == 0 ? V3D::Color4(c.r, c.g, c.b, 1.0f) : white, clear);
        y += f;
    }
}

void ScoreHud::drawTeamBoard(Adorn* adorn, bool withHeader) {
    Teams* teams = ServiceProvider::create<Teams>(this);
    if (!teams || !players)
        return;
    ScoreTable table;
    if (auto list = players->getPlayers())
        for (const auto& player : *list) {
            const Team* team = teams->getTeamFromPlayer(player.get());
            auto& names = table.teamPlayers[team];
            names.push_back(player->getName());
            const Instance* stats = player->findFirstChildByName("leaderstats");
            auto children = stats ? stats->getChildren() : nullptr;
            if (!children)
                continue;
            for (const auto& child : *children) {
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
    auto teamList = teams->getChildren();
    if (teamList)
        for (const auto& child : *teamList)
            if (const auto* team = dynamic_cast<const Team*>(child.get()))
                for (const std::string& stat : table.columns) {
                    std::int32_t total = 0;
                    for (const std::string& name : table.teamPlayers[team]) {
                        const auto& values = table.values[name];
                        const auto found = values.find(stat);
                        if (found != values.end())
                            total = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) +
                                                              static_cast<std::uint32_t>(found->second));
                    }
                    table.teamTotals[team][stat] = total;
                }

    const V3D::Rect2D view = adorn->getViewport();
    const float b = (view.x1 - view.x0) / 1024.0f;
    const float f = 14.0f * b;
    const float t = static_cast<float>(teamList ? teamList->size() : 0);
    const float n = static_cast<float>(players->getPlayers() ? players->getPlayers()->size() : 0);
    size = withHeader ? V3D::Vector2(320.0f * b, f * (n + 3.0f * t + 3.0f))
                      : V3D::Vector2(240.0f * b, f * (n + 3.0f * t + 2.0f));
    const V3D::Rect2D r = getRect();
    adorn->rect2d(r, translucent);
    const Columns columns{r.x0, r.x1 - r.x0, table.columns.size() + 1};
    float y = r.y0;
    if (withHeader) {
        putText(adorn, "Team", columns.at(0), y, f, white, clear);
        for (std::size_t k = 0; k < table.columns.size(); ++k)
            putText(adorn, table.columns[k], columns.at(k + 1), y, f, white, clear);
        y += f;
    }
    if (!teamList)
        return;
    for (const auto& child : *teamList) {
        const auto* team = dynamic_cast<const Team*>(child.get());
        if (!team)
            continue;
        const V3D::Color3 c = team->getTeamColor().color3();
        const V3D::Color4 color(c.r, c.g, c.b, 1.0f);
        putText(adorn, team->getName(), columns.at(0), y, f, color, V3D::Color4(0.0f, 0.0f, 0.0f, 1.0f));
        for (std::size_t k = 0; k < table.columns.size(); ++k)
            putText(adorn, std::to_string(table.teamTotals[team][table.columns[k]]), columns.at(k + 1), y, f, color,
                    V3D::Color4(0.0f, 0.0f, 0.0f, 1.0f));
        y += f;
        adorn->line2d(V3D::Vector2(r.x0 + 2.0f, y + 7.0f), V3D::Vector2(r.x1 - 2.0f, y + 7.0f), color);
        y += f;
        for (const std::string& name : table.teamPlayers[team]) {
            putText(adorn, name, columns.at(0) + 5.0f, y, f, color, clear);
            const auto& values = table.values[name];
            for (std::size_t k = 0; k < table.columns.size(); ++k) {
                const auto found = values.find(table.columns[k]);
                putText(adorn, std::to_string(found == values.end() ? 0 : found->second), columns.at(k + 1), y, f,
                        color, clear);
            }
            y += f;
        }
        y += f;
    }
}

}  // namespace VNT
