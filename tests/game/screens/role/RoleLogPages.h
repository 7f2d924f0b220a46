// Steps the role screen's log box through its whole scroll a row at a time and checks every page it draws against the
// messages of the game's log, or those given.
#pragma once

#include "game/app/Game.h"
#include "game/screens/role/RoleIF.h"
#include "tests/game/app/LogPages.h"

namespace role_log {

inline log_pages::CPanelDriver Driver(RoleIF& role, CSurface* target)
{
    return {role.LogRows(), [&role] { role.OnKey(0x24); }, [&role] { role.OnKey(0x28); }, // Home, Down
            [&role, target] {
                role.Draw(target);
                return role.m_aLogRows;
            }};
}

inline int ExpectPagesByRows(CGame& game, RoleIF& role, CSurface* target)
{
    return log_pages::ExpectPagesByRows(log_pages::MessageWords(game.m_log.m_messages.aLines), Driver(role, target));
}

} // namespace role_log
