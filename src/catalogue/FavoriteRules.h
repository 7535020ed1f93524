#pragma once

#include "catalogue/StreamAddress.h"

#include <QString>

class CFavorites;

// The selection rules of the favourites list commands and what a favourite
// plays. Rows count from 0; -1 stands for "no row".
namespace favoriterules {

// The row selected after the entry at `removed` is deleted and `countAfter`
// entries remain: the same row, else the new last one, else none.
int RowAfterDelete(int removed, int countAfter);

// The row the entry at `row` moves to one step up (step -1) or down (+1),
// or -1 when it is already at that end or `row` is not an entry.
int MoveTarget(int row, int count, int step);

// The address favourite `row` plays: its Data text decoded when it has one,
// else its typed-in address. Empty means there is nothing to play: no
// entry, neither Data nor address, or a Data text that yields no address.
QString PlayAddress(const CFavorites& favorites, int row);

// Where that address comes from: a Data text holds a catalogue row's address
// and plays as the catalogue would; a typed-in address is the user's own.
streamaddress::Origin PlayOrigin(const CFavorites& favorites, int row);

} // namespace favoriterules
