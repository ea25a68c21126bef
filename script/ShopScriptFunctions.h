#pragma once
// The garage and shop: the seven shop catalogues, the player's money and the
// two car setups of the game state (the current one being edited and the
// committed one the car drives with). Without a game state the functions do
// nothing and return their defaults (no item information, empty lists,
// empty setups, no money).

#include <lua.hpp>

namespace script
{

// GetWeaponInfo(name) and the like: title, price, the item's values,
// description and lowest mission; nothing for a name the catalogue lacks.
int GetWeaponInfo(lua_State* L);
int GetMineInfo(lua_State* L);
int GetSuperWeaponInfo(lua_State* L);
int GetBumperInfo(lua_State* L);
int GetEquipmentInfo(lua_State* L);
int GetArmorInfo(lua_State* L);
int GetEngineInfo(lua_State* L);

// GetWeaponNames() and the like: the count and a table of the names the shop
// offers in the current mission, less the items fitted in the current setup.
int GetWeaponNames(lua_State* L);
int GetMineNames(lua_State* L);
int GetSuperWeaponNames(lua_State* L);
int GetBumperNames(lua_State* L);
int GetEquipmentNames(lua_State* L);
int GetArmorNames(lua_State* L);
int GetEngineNames(lua_State* L);

// GetCarInfo(): the current setup's eleven fields.
int GetCarInfo(lua_State* L);
// SetCarInfo(eleven fields): the current setup.
int SetCarInfo(lua_State* L);
// SetMoney(amount): the money; tells "gamemenu" with "change_money".
int SetMoney(lua_State* L);
int GetMoney(lua_State* L);
// IsValidGameDataName(name): true when a catalogue holds an item of that name.
int IsValidGameDataName(lua_State* L);
// CommitCarSettings(): the current setup becomes the committed one.
int CommitCarSettings(lua_State* L);
// AutoSetting(): fits the best preset the money and the current setup pay for.
int AutoSetting(lua_State* L);
// GetActiveCar(): the display name of the player's car.
int GetActiveCar(lua_State* L);
// GetRealCarInfo(): the committed setup's eleven fields.
int GetRealCarInfo(lua_State* L);

} // namespace script
