// The light of a battle as the player sees it: the weather's shown level and
// scene colour shade the drawn field and the small map (night darkens it,
// dawn and dusk warm it, overcast and fog grey it), unless the player chose
// plain light in the options. Nothing here moves the battle: the weather
// itself is computed alike on every machine, its look is this one's.
#include "shell/OrvaneView.h"

void COrvaneView::ApplyDisplaySwitches() {
    m_bShade = DisplaySwitchA ? FALSE : TRUE;
    ShowFogBanks(DisplaySwitchB ? FALSE : TRUE);
}

void COrvaneView::ShowFogBanks(BOOL shown) {
    Weather.fogToggle = shown ? 1 : 0;
    for (POSITION pos = FogIcons.GetHeadPosition(); pos;)
        static_cast<CIcon*>(FogIcons.GetNext(pos))->m_bEnabled = shown;
}

BOOL COrvaneView::TakeWeatherLight() {
    // The shade is drawn in 256 steps: a change within a step shows nothing.
    auto step = [](double amount) { return amount >= 1.0 ? 256 : amount <= 0 ? 0 : int(amount * 256.0); };
    const double amount = Weather.shownLevel;
    const COLORREF colour = Weather.sceneColour;
    const bool same = step(amount) == step(m_dShadeAmount) && (colour == m_tintColour || step(amount) == 0);
    m_dShadeAmount = amount;
    m_tintColour = colour;
    return !same && m_bShade;
}

void COrvaneView::RedrawBattleField() {
    if (GameMode != MODE_BATTLE || !Battle) return;
    TakeWeatherLight();
    AddDirtyRect(m_rcVisible);
    FlushDirtyRects(FALSE);
    DrawFrame(TRUE);
}
