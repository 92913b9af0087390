// The way a player takes into a campaign, on a game run headless: the main
// menu's "New Campaign", a campaign and a level, OK, the title's fade, a
// click, and on the world map every picture the campaign puts up clicked
// away (a question answered yes) until the map waits for its buttons; then
// the helmet, the battle's picture and the deployment. Each step records
// the screen points it clicked, in order, so that the real window under
// Xvfb can be driven through the same points.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Animate/GameDialog.h"
#include "campaign/CampaignTurn.h"
#include "tests/support/GameRun.h"
#include "ui/PictureDlg.h"

struct CCampaignWay {
    int campaign = 1;
    int level = 2;
    // A click of the way: where, and whether a picture dialog is up then
    // (a real player waits for it before clicking).
    struct Click {
        CPoint at;
        bool onPicture = false;
        std::string what;  // "menu", "new campaign", "campaign", "level", "ok", "title",
                           // "intro", "event", "answer", "result", "logo", "helmet", "fan", "picture"
        bool sliding = false;  // the picture clicked still slid in (the click puts it in place)
    };
    std::vector<Click> clicks;
    // The picture dialogs shown, in order.
    std::vector<std::string> pictures;
    // What the way met on the map, for the test to check: story events
    // (questions answered yes), stage introductions.
    std::vector<int> events, questions, stages;

    explicit CCampaignWay(CGameRun& run) : m_run(run), m_alive(std::make_shared<bool>(true)) {}
    ~CCampaignWay() { *m_alive = false; }

    COrvaneView* View() { return m_run.View(); }
    bool Wide() const { return AfxGetScreen().GetWidth() > 1024; }
    CPoint ButtonCentre(int id) {
        CCommandButton* b = View()->GetButtons().FindById(id);
        EXPECT_NE(b, nullptr) << "no button " << id;
        return b ? b->GetRect().CenterPoint() : CPoint(-1, -1);
    }
    void ClickAt(CPoint p, const char* what = "") {
        clicks.push_back({p, false, what});
        m_run.Click(p.x, p.y);
    }

    // From the introduction to the campaign setting screen.
    bool ToSetting() {
        COrvaneView* view = View();
        if (!view) return false;
        ClickAt(CPoint(500, 500), "menu");
        EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
        ClickAt(ButtonCentre(1), "new campaign");
        EXPECT_EQ(view->GameMode, MODE_CAMPAIGN_SETTING);
        return view->GameMode == MODE_CAMPAIGN_SETTING;
    }

    // The campaign and the level chosen, OK: the title fades in while the
    // world is read; a click opens the world map.
    bool ToWorldMap() {
        COrvaneView* view = View();
        ClickAt(ButtonCentre(255 + campaign), "campaign");
        ClickAt(ButtonCentre(260 + level), "level");
        EXPECT_EQ(view->CampaignChoice, campaign);
        EXPECT_EQ(view->GetDocument()->m_nDifficulty, level);
        ClickAt(ButtonCentre(1), "ok");
        EXPECT_EQ(view->GameMode, MODE_NEW_CAMPAIGN);
        if (view->GameMode != MODE_NEW_CAMPAIGN) return false;
        WatchPictures();
        m_run.Run(500);
        ClickAt(CPoint(500, 500), "title");
        EXPECT_EQ(view->GameMode, MODE_WORLD_MAP);
        return view->GameMode == MODE_WORLD_MAP;
    }

    // Every picture on the map clicked away, a question answered yes, until
    // the map waits for the player (or the campaign has left the map).
    bool SettleMap() {
        COrvaneView* view = View();
        const CPoint middle(AfxGetScreen().GetWidth() / 2, AfxGetScreen().GetHeight() / 2);
        for (int guard = 0; guard < 200; ++guard) {
            m_run.Run(100);
            if (view->GameMode != MODE_WORLD_MAP) return true;
            if (view->stageIntro != 0) {
                const bool sliding = !view->stageIntroSettled;
                if (sliding) stages.push_back(view->stageIntro);
                ClickAt(middle, "intro");
                clicks.back().sliding = sliding;
            } else if (view->eventResultShown) {
                ClickAt(middle, "result");
            } else if (view->currentEvent.eventNumber != 0) {
                const int event = view->currentEvent.eventNumber;
                CCommandButton* yes = view->GetButtons().FindById(1);
                if (view->currentEvent.GetFlag() && yes && yes->m_bEnabled) {
                    questions.push_back(event);
                    ClickAt(yes->GetRect().CenterPoint(), "answer");
                } else if (view->Channels[0].Active) {
                    // A patient player: the picture slides into place.
                    continue;
                } else {
                    events.push_back(event);
                    ClickAt(middle, "event");
                }
            } else {
                return true;
            }
        }
        ADD_FAILURE() << "the map's pictures never end";
        return false;
    }

    // The helmet: the battle's picture, clicked away, and the deployment.
    bool ToDeployment() {
        COrvaneView* view = View();
        ClickAt(ButtonCentre(204), "helmet");
        m_run.Run(1000);
        EXPECT_EQ(view->GameMode, MODE_TACTIC);
        return view->GameMode == MODE_TACTIC;
    }

    // The fan: a year's rest (or its refusal), its picture clicked away.
    void Rest() {
        ClickAt(ButtonCentre(205), "fan");
        m_run.Run(1000);
    }

    // The button `id` of the dialog open `at` ms from now, pressed.
    void ClickDialogButton(int id, DWORD at) {
        m_run.Display().After(at, [id] {
            auto* dlg = dynamic_cast<CGameDialog*>(CWnd::GetCapture());
            ASSERT_NE(dlg, nullptr) << "no dialog for button " << id;
            CCommandButton* b = dlg->GetButtons().FindById(id);
            ASSERT_NE(b, nullptr) << id;
            CRect r;
            dlg->GetWindowRect(&r);
            const CPoint p = b->GetRect().CenterPoint() + r.TopLeft();
            AfxInputMouseButton(0, true, p.x, p.y);
            AfxInputMouseButton(0, false, p.x, p.y);
        });
    }
    // The main menu's "Load Campaign" with the load dialog's buttons
    // `clicks` pressed in turn (slot n is button n + 1).
    void LoadFromMenu(const std::vector<int>& clicks) {
        DWORD at = 100;
        for (int id : clicks) ClickDialogButton(id, at += 100);
        const CPoint load = ButtonCentre(4);
        m_run.Click(load.x, load.y);
        m_run.Run(at + 200);
    }

    // Every picture dialog clicked away as it comes, from now on.
    void WatchPictures() {
        std::shared_ptr<bool> alive = m_alive;
        m_watch = [this, alive] {
            if (!*alive) return;
            COrvaneView* view = View();
            if (view && view->PopupOpen) {
                // Only the campaign's pictures: the options and the load
                // dialog are the test's to click.
                if (auto* popup = dynamic_cast<CPictureDlg*>(CWnd::GetCapture())) {
                    CRect r;
                    popup->GetWindowRect(&r);
                    const CPoint p(r.left + 4, r.top + 4);
                    pictures.push_back(view->LastPicture.GetString());
                    clicks.push_back({p, true, "picture"});
                    AfxInputMouseButton(0, true, p.x, p.y);
                    AfxInputMouseButton(0, false, p.x, p.y);
                }
            }
            m_run.Display().After(200, m_watch);
        };
        m_run.Display().After(200, m_watch);
    }

private:
    CGameRun& m_run;
    std::shared_ptr<bool> m_alive;
    std::function<void()> m_watch;
};
