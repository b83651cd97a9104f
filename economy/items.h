// The kinds of falling power-up item; an item's node tag holds its kind and
// its picture is "item%d.png" with the kind number.
#pragma once

enum class ItemKind : int { Blood = 0, Power = 1, Shield = 2, Magnet = 3 };
