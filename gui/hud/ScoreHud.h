// The score board: the players with the whole-number statistics that
// scripts keep in each player's "leaderstats" folder, and, when teams are
// in use, the players grouped under their teams with team totals. Every
// frame reads the players, statistics and teams afresh and sizes the item
// to the board it drew.
#pragma once

#include "gui/items/GuiItem.h"

#include <string>
#include <vector>

namespace VNT {

class RunService;
class ServiceProvider;
namespace Network {
class Players;
}

class ScoreHud : public GuiItem {
public:
    // The plain board's cells: a header and one row per player, all as
    // long as the header.
    struct TextGrid {
        std::vector<std::string> header;
        std::vector<std::vector<std::string>> rows;
    };

    explicit ScoreHud(ServiceProvider* provider);

    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;
    void render2d(Adorn* adorn) override;

    // 0 no statistics and no teams, 1 statistics only, 2 statistics and
    // teams, 3 teams only.
    int boardMode() const;
    // The plain board's grid. Every player rewrites the header and the
    // column count, so the last player in the list decides the columns;
    // names are cut to 16 characters.
    TextGrid buildGrid() const;

private:
    void readServices(ServiceProvider* provider);
    void drawPlainBoard(Adorn* adorn);
    void drawTeamBoard(Adorn* adorn, bool withHeader);

    RunService* runService = nullptr;
    Network::Players* players = nullptr;
};

}  // namespace VNT
