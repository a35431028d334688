#pragma once

#include <QAction>

#include "platform/Types.h"

// What an update handler may set on a command's action.
struct CCmdUI
{
    UINT m_nID;
    QAction* m_pAction;

    void SetCheck(int check)
    {
        m_pAction->setCheckable(true);
        m_pAction->setChecked(check != 0);
    }
    void Enable(bool on = true) { m_pAction->setEnabled(on); }
};
