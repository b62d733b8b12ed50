// The closing steps that the editing verbs share: a stock sound of the
// game's sound service, and a named undo waypoint with the document marked
// as changed.
#pragma once

namespace VNT {

class IDataState;
class Instance;

namespace EditSteps {

// Stock sounds the editing verbs play.
enum StockSoundId : int { Bass = 1, Switch = 4, PageTurn = 7, Ping = 8 };

// Plays the stock sound through the sound service of the game above the
// context; nothing outside a game.
void playSound(const Instance* context, int id);
// Asks the game's change history for a waypoint of that name, then marks
// the document as changed.
void finishEdit(const char* waypoint, Instance* context, IDataState* dataState);

}  // namespace EditSteps
}  // namespace VNT
