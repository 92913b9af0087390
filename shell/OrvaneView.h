// COrvaneView: the one window in which the whole game is shown, and the
// owner of the game state for the life of the window: the current screen
// (the game mode), the three timer channels that drive the game loop, the
// on-screen message log and what each screen builds.
//
// The game has no loop of its own. One window timer (identifier 1) fires at
// the shortest positive channel interval, and a channel with a negative
// interval runs on every idle pass of the application; every due channel
// runs the tick routine OnTimerStep with its number. ChangeMode is the one
// way from screen to screen: it leaves the current mode (freeing what it
// built) and enters the new one. Code that calls ChangeMode finds the new
// mode current when the call returns.
//
// Everything runs on the one thread. Handlers pump the queue themselves
// (WaitWhileFlag, dialogs, EditTextOnScreen), so re-entrancy is guarded by
// bytes, never by locks: the tick guard keeps OnTimerStep from running
// inside itself.
#pragma once

#include <poll.h>

#include <cstdint>
#include <deque>
#include <cstdio>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Animate/SoundManager.h"
#include "army/FormationList.h"
#include "battle/BattleScreen.h"
#include "battle/BattleSounds.h"
#include "battle/DivisionMeter.h"
#include "battle/OrderRecords.h"
#include "battle/ViewArmy.h"
#include "battle/WeatherState.h"
#include "core/BucketGrid.h"
#include "ui/BattleResults.h"
#include "world/EventMedia.h"
#include "Units/BattList.h"
#include "Units/StatusSummary.h"
#include "Units/DivList.h"
#include "Units/Division.h"
#include "Units/Missile.h"
#include "Units/UnitList.h"
#include "core/LinkList.h"
#include "net/PtrQueue.h"
#include "shell/CommandState.h"
#include "shell/OrvaneDoc.h"
#include "Animate/AnimFocusView.h"
#include "Animate/LetterSet.h"
#include "Animate/PhasedSprite.h"
#include "platform/win/Win.h"

class CGameDialog;
class CArmy;
class CArmyElement;
class CDivision;
class CBattle;
class CCampaignTurn;
class CNation;
class CPerson;
struct CTacticState;
class CBattleGrid;
class CPathGrid;
class CTerrainList;
class CNetSession;
struct CNetListEntry;
class INetSessionView;
struct NetQueuedMessage;
struct CDemoFile;

// The base of the main view: where the animation view chain joins.
using COrvaneViewBase = CAnimFocusView;

// Game modes (screens).
enum : int32_t {
    MODE_LOGO = 0,
    MODE_INTRO = 1,
    MODE_DEMO_INTRO = 2,
    MODE_MAIN_MENU = 3,
    MODE_SBTTL_MENU = 4,
    MODE_SINGLE_BATTLE = 5,
    MODE_NEW_CAMPAIGN = 6,
    MODE_CAMPAIGN_SETTING = 7,
    MODE_LOAD_GAME = 8,
    MODE_WORLD_MAP = 9,
    MODE_REGION = 10,
    MODE_OPTIONS = 11,
    MODE_CREDITS = 12,
    MODE_DUAL = 13,
    MODE_TACTIC = 14,
    MODE_BATTLE = 15,
    MODE_AFTER_BATTLE = 16,
    MODE_END_SCREENS = 19,
    MODE_CLOSING_CREDITS = 20,
};

// One of the three timer channels.
struct CTimerChannel {
    int32_t Interval = 0;      // 0 stopped, negative every idle pass, positive period in ms
    DWORD LastRun = 0;         // GetTickCount of the last run
    int32_t PrevInterval = 0;  // the value before the last change, for a pause to restore
    BYTE Active = 0;           // interval != 0
};

// One line (or wrapped part) of the on-screen message log.
struct CLogEntry {
    DWORD Added = 0;  // GetTickCount when added
    int Height = 0;   // (line breaks + 1) x letter height
    CString Text;
    // The text names a file the player is to find: it is drawn in the
    // mixed-case letters, as the system spells it.
    BYTE Spelled = 0;
};

// `path` as a player reads it: the home folder as "~" (a path in it,
// "$HOME/..." , becomes "~/..."); any other path as it stands.
std::string PathAsTold(const std::string& path, const char* home);
// `path` as told to the player of this machine (his home from $HOME).
std::string PathToTell(const std::string& path);

class COrvaneView : public COrvaneViewBase {
    DECLARE_DYNCREATE(COrvaneView)
public:
    COrvaneView();
    ~COrvaneView() override;

    COrvaneDoc* GetDocument() const;

    // ---- Window creation and the display check
    // Runs the display check; FALSE stops the window, and with it the start.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Makes sure the screen runs at 1024 x 768 or 1280 x 1024 with 16 bits
    // or more, switching the mode the profile asks for. FALSE (after the
    // message) when no such mode can be had.
    BOOL CheckDisplaySettings();
    // Switches the display; FALSE when the switch failed (the view's sizes
    // are then left as they were).
    BOOL SwitchDisplayMode(int bitsPerPixel, int width, int height);
    // Where the profile is read by the display check.
    static CString GetProfileName() { return "Data\\Saved Data\\Profile.vlm"; }

    // ---- First update and teardown
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    // Splits the command line into ArgCount / Args (blank-separated words;
    // double quotes group words into one argument and are dropped).
    void ParseCommandLine();
    // Reads "-join <address>", "-host", "-name <name>" from Args.
    void ReadCommandSwitches();
    void ReleaseGameLists();
    // Deletes the files of the temporary-file list, then "*.tmp" and
    // "resync.dat" of the cache folder; never changes the current folder.
    void DeleteTempFiles();

    // ---- Modes
    // Leaves the current mode and enters `newMode`; always TRUE. A mode whose
    // screen the game does not have leaves the current screen as it is and
    // says so in the message log.
    BOOL ChangeMode(int newMode);
    BOOL EnterMode(int mode);
    BOOL ExitMode(int mode);
    // Whether the game has a screen for the mode.
    static bool IsModeAvailable(int mode);

    // ---- Timer channels and waiting
    void SetTimerInterval1(int interval);
    void SetTimerInterval2(int interval);
    void SetTimerInterval3(int interval);
    // The application's idle pass: the timer handler, unless a tick runs.
    void OnIdle();
    // How long the idle work can sleep after a pass, woken early by input,
    // a timer or one of `handles` (the link's sockets, added here): until
    // the battle's next step or scroll, the link's next resend or
    // keepalive, at most a few milliseconds; 0 when it is due again at once.
    DWORD IdleWaitMs(std::vector<pollfd>& handles) const;
    // Pumps the queue until *flag is cleared; FALSE when it ended otherwise
    // (time-out, a lost session with no text entry open, a mode change, the
    // player's cancel). A negative time-out waits without limit. Clicks made
    // meanwhile are lost. A wait with a `cancelButton` (0: none) is
    // cancelled by Escape, and by a click on that button where the screen
    // shows one; WaitCancelled says so.
    bool WaitWhileFlag(BYTE* flag, int timeoutSeconds, int cancelButton = 0);
    // How the last WaitWhileFlag was cancelled: 0 not, 1 by Escape, 2 by a
    // click on its cancel button.
    BYTE WaitCancelled = 0;
    // Whether `msg` (a button of the mouse) pressed and released the
    // button `id`; its press and release are drawn.
    bool TakeCancelClick(const MSG& msg, int id);
    BYTE CancelHeld = 0;
    // The modal on-screen text entry (the roster's names): edits `text` at (x, y)
    // up to `maximum` characters, never shorter than `minimum` (its prompt);
    // returns when Enter ends it. The edited text is copied back only when
    // the mode is unchanged and the session still connected: true then,
    // false when nothing was taken. With `columns` the line stands in that
    // many letters from x: a longer text shows its end there, the caret
    // last (0: the whole text, as long as it grows). An open chat line
    // steps aside meanwhile and comes back as typed.
    bool EditTextOnScreen(CString& text, int x, int y, int maximum, int minimum, int columns = 0);
    // The entry's state set up as above, with no loop and nothing drawn;
    // false when an entry is open already. The chat line is such an entry:
    // the game goes on while it is typed, and Enter sends it.
    bool OpenTextEntry(const CString& text, int x, int y, int maximum, int minimum, int columns = 0);
    // Whether `msg` is Escape's key held down and repeating: one press of
    // Escape does one thing.
    static bool IsEscapeRepeat(const MSG& msg);
    // The wait for the other game whose loop runs now: the flag whose
    // clearing is its answer (or, for a wait that must read its answer
    // itself, the test that reads it and tells whether it came), the boxes
    // open when it began, and the boxes seen open while it still waited.
    // Those the player opened over it close when its answer comes, so that
    // the wait does at once what it then owes the other game.
    struct CPeerWaitMark {
        const BYTE* flag = nullptr;
        std::function<bool()> answered;
        size_t below = 0;
        size_t seen = 0;
    };
    CPeerWaitMark PeerWaitMark;
    // The mark of a wait on `flag` (or on `answered`) beginning now.
    static CPeerWaitMark MarkPeerWait(const BYTE* flag);
    static CPeerWaitMark MarkPeerWait(std::function<bool()> answered);
    // Closes the boxes opened over the open wait once its answer has come;
    // true when one was asked to close.
    bool EndBoxesOverAnsweredWait();

    // ---- The tick routine (the body of the game loop)
    void OnTimerStep(int channel);

    // ---- Message log
    void PrintMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Tells the game speed now in force on the battle and deployment
    // screens' message log; elsewhere nothing.
    void SayGameSpeed();
    // With `spelled` the text's lines are drawn as the system spells them.
    void AddMessage(const char* text, BOOL spelled = FALSE);
    // A notice that names a file: `format` holds one "%s", which is given
    // the file's full path as the player reads it (`PathAsTold`), and the
    // notice is drawn as the system spells it.
    void PrintPathMessage(const char* format, const std::string& path);
    // A notice drawn as the system spells it, for one that names files
    // with more to say than one path: each path is passed through
    // `PathToTell` by the caller.
    void PrintSpelledMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Takes the log off the back buffer, what it covered drawn again as it
    // is, without showing it: a picture of the screen is taken without the
    // game's own notices. The log comes back at its next redraw.
    void EraseLogForPicture();
    // What the log covered drawn again without it, into the back buffer
    // only; off the field, the area of the screen's own texts drawn again
    // with it (to be shown with it).
    CRect EraseLog();
    void DrawMessages();
    // The log, oldest first.
    CLinkList<CLogEntry>& GetMessageLog() { return m_messages; }

    // ---- Letter-set text
    // Loads the letter set `name` (".giz" from the pictures folder); a
    // failed load keeps the old one. The cell size becomes the shared
    // letter size.
    BOOL LoadLetterSet(const char* name);
    // Draws text with the letter set into the back buffer (loading "Letter
    // Set" first when none is loaded); with `erase` the area is redrawn from
    // the background first. Returns the area the text covers.
    CRect DrawLetterText(const char* text, int x, int y, BOOL erase = FALSE, double scale = 1.0);
    static int GetLetterWidth() { return ::GetLetterWidth(); }
    static int GetLetterHeight() { return ::GetLetterHeight(); }

    int GetScreenWidth() const { return m_nScreenWidth; }
    int GetScreenHeight() const { return m_nScreenHeight; }

    // ---- Sound
    // Replaces the sound manager's buffers by the current mode's set.
    void LoadModeSounds();

    // ---- Main menu
    void LoadMainMenuButtons();
    // Takes the main menu's buttons off the screen, or puts them back.
    void ShowMainMenuButtons(BOOL shown);
    void OnLButtonDownMainMenu(UINT flags, CPoint point);

    // ---- The battle chosen for the deployment and battle screens
    // The battlefield is BattleMap and the clan of each side BattleClans
    // (set by the battle catalogue, below); the armies draw on the view's
    // formation lists.
    // The armies by side that the deployment screen builds; Armies[] points
    // at them. Kept until the next deployment or the way back to the menu.
    std::unique_ptr<CArmy> OwnedArmies[2];
    // A new army of divisions 0..lastSlot for `side`, in place of the old
    // one, owned here and pointed at by Armies[side]. Every army of a battle
    // starts here, and starts from no captain taken: whatever battles,
    // previews or demos the game went through before, the same battle
    // gives the same generals the same battalions.
    CArmy& NewBattleArmy(int side, int lastSlot);
    // ---- Deployment screen (ui/TacticScreen.cpp, TacticPictures.cpp, TacticEnemy.cpp)
    BOOL InitTacticMode();
    void ExitTacticMode();
    void LoadTacticButtons();
    void AssignDivisionSlots(int general, int slot, BOOL moveMarkers);
    void CreateSlotSprites(int slot, int side);
    void DeployDivisions(BOOL postureCycle, BOOL redraw, BOOL forward);
    void PlaceDivisionFormation(int slot, int pictureSet, int side);
    BOOL PlaceArmyAt(int side, int x, int y, int facing);
    void SetupSideGenerals();
    void SetupEnemyArmy(BOOL reset);
    void PlaceEnemyArmy(CArmyFormation* formation, BOOL redraw);
    BOOL ShowTacticMap(const char* name, BOOL redraw);
    BOOL ShowFormationPicture(BOOL redraw);
    void ShowPortrait(CPerson* general, int x, int y, BOOL redraw);
    bool HitTestIcons(int x, int y);
    // The division panel for a general (slot -1: his portrait is in no
    // slot). On the deployment screen a cancelled panel puts his division
    // type back; an accepted change rebuilds his slot's division.
    void ShowDivisionInfo(int generalId, int slot);
    // Runs the division panel modally for a general and gives its result
    // (1 OK); 0 when its pictures cannot be set up. The panel may change
    // the general's division type. Unset while the game has no panel.
    std::function<int(CPerson& general)> RunDivisionPanel;
    void OnLButtonDownTactic(UINT flags, CPoint point);
    void OnLButtonUpTactic(UINT flags, CPoint point);
    void OnRButtonDownTactic(UINT flags, CPoint point);
    void OnMouseMoveTactic(UINT flags, CPoint point);
    // Shows one of the screen's message popups (select a general, too many
    // divisions, no detachment) and remembers it.
    void ShowTacticPopup(int message);
    // The division symbols and the strength flags (ui/TacticSymbols.cpp).
    void LoadTacticSymbols();
    void LoadDivStrengthFlags();
    // Puts the symbol of the division in `slot` (0..11) on the middle of its
    // men's places on the map, inside the player's deployment zone, or takes
    // it away while the slot is empty.
    void DrawDivisionSymbol(int slot);
    void DrawDivisionSymbols();
    // The player's own ground on the tactic map (the five grid columns
    // from his edge of the field), where his symbols stand.
    CRect OwnDeploymentZone();
    // The slot of the division under the point (its slot's picture or its
    // symbol on the map); -1 none.
    int TacticDivisionAt(CPoint point);
    // Shows the strength flag and the men of the division in `slot`, or
    // takes the shown one down.
    void ShowDivisionStrength(int slot, BOOL show);
    // The deployment choice buttons (3, 4) by the detachment slots, and the
    // OK, Cancel and page buttons, drawn (UpdateTacticButtons) or drawn and
    // shown (CheckDeploySlots); with no detachment placed the choice falls
    // back to 2, both choice buttons disabled.
    void UpdateTacticButtons();
    void CheckDeploySlots();
    void DrawDeployChoice(BOOL render);
    // Shows what the screen's pictures changed (DrawAllSprites) with the
    // screen's buttons kept: the flush recomposes background and pictures
    // only, so each button it crossed is drawn again in its state, except
    // one under a portrait being dragged.
    void DrawTacticSprites();
    CTacticState& GetTacticState();

    // ---- Division selection (shared by the deployment and battle screens)
    // With `remove` the division leaves the selection; otherwise no
    // division or `exclusive` first empties it, and the division joins.
    void SelectDivision(CDivision* division, BOOL exclusive, BOOL remove);
    bool IsDivisionSelected(const CDivision* division) const;
    // A selected division's marks on the battlefield: its flag, its order's
    // target and a ring under each of its men. Nothing outside a battle.
    void PutSelectionMarksUp(CDivision* division);
    void TakeSelectionMarksDown(CDivision* division);
    CLinkList<CDivision> SelectedDivisions;

    // ---- Battle: date, battlefield flags, strength factor (battle/BattleDate.cpp)
    // The date and hour of campaign battle `scenario` in the campaign's
    // current year, written to `result` and returned. Draws four to six
    // counted numbers. A battle number outside 2..55 leaves `result` without
    // a time.
    CGameTime& SetBattleDateTime(CGameTime& result, const CBattle& scenario);
    // Flag 0 or (any other value) flag 1 of battlefield 0..38; another
    // battlefield is reported and answers false.
    static BOOL GetBattlefieldFlag(int flag, int battlefield);
    // The strength factor of side 0 (the local side) or 1 (the other) in
    // this battle: below 1.0 only for the other side in a few early
    // campaign battles.
    double GetCampaignBattleFactor(int side) const;

    // ---- Battle: order queue (battle/OrderQueue.cpp)
    // Queues a division order; side and tick default to the local side and
    // the current tick, a slot flag of 255 to the division's own. The
    // record owns `objective` until it is applied.
    void QueueTargetOrder(CDivision* division, CObjective* objective, int side = -1, uint32_t tick = 0xFFFFFFFF,
                          BYTE slotFlag = 255, BYTE runAtOnce = 0, BYTE optionA = 0, BYTE optionB = 0);
    // Queues an army command; a `wide` of 255 takes this screen's width.
    void QueueUnitOrder(int commandId, BYTE flagA, BYTE flagB, int side = -1, uint32_t tick = 0xFFFFFFFF,
                        BYTE wide = 255);
    // Appends an order for the peer, due at the next tick, to the outgoing
    // chain. TRUE.
    BOOL PostNetOrder(int type, int x, int y, int targetId, int facing, int divisionId, BYTE slotFlag, BYTE optionA,
                      BYTE optionB, BYTE runAtOnce, int extra1, int extra2, int extra3, int extra4);
    BOOL PostNetUnitOrder(int commandId, BYTE flagA, BYTE flagB);
    // Turns one of the peer's records into a queue record for the peer's
    // side. FALSE, with nothing queued, for a division the peer's army does
    // not have or a kind that is neither an order nor a command: the caller
    // goes on with the next record.
    BOOL ApplyPeerOrder(const NetOrderRecord& record);
    // The one entry of a division order from the screens: order kind 9..16
    // (move, -, all-out attack, attack, defence, stand, regroup, retreat;
    // any other kind gives `sendFlag` as the order type). FALSE, with
    // nothing queued, when the side's army has no such division.
    BOOL IssueDivisionOrder(int divisionId, int orderKind, BYTE markersOnly, int side = -1, int sendFlag = 0);
    // Every division's opening order once the armies stand on the field:
    // the order its slot of the army formation holds; detachments make for
    // their region of the field.
    void IssueOpeningOrders();
    // Apply the orders due at the current tick; an order whose tick has
    // already passed is reported and dropped, never left to block the queue.
    void RunDueTargetOrders();
    void RunDueUnitOrders();
    // The formation a formation command selects; resolved by the army of
    // the side the command is for.
    static CCommandFormation GetCommandFormation(int commandId) { return CommandFormationOf(commandId); }
    // Frees every queued order (pending objectives with them).
    void ClearOrderQueues();

    // ---- Battle: weather and daylight (battle/Weather.cpp)
    // The light of `time`: returns its colour and sets the tint strength.
    COLORREF RollWeatherChange(const CGameTime& time);
    void InitWeather(const CGameTime& time);
    void UpdateLightLevel(const CGameTime& time);
    void StepWeather(const CGameTime& time);
    COLORREF BlendWeatherTint();
    // Once per simulation step.
    void UpdateWeather();
    // (battle/BattleLight.cpp) The options' display switches as the battle
    // reads them: the first, ticked, keeps the field in plain light; the
    // second, ticked, hides the fog banks.
    void ApplyDisplaySwitches();
    // Shows or hides every fog bank, now and to come.
    void ShowFogBanks(BOOL shown);
    // Takes the weather's shown level and scene colour as the shade of the
    // drawn field; TRUE when the field looks different now and must be
    // drawn again.
    BOOL TakeWeatherLight();
    // In a battle, draws the whole visible field and the small map again
    // in the light as it is now (after a change of the switches).
    void RedrawBattleField();

    // ---- Battle: battlefield effects (battle/Effects.cpp)
    void SpawnDust(int x, int y, double fade, double step);
    void SpawnSplash(int x, int y, double fade, double step, BYTE mounted);
    void UpdateUnitEffects();
    void FadeEffectSprites();
    void AddFogSprite();
    void MoveClouds();
    // Empties the effect and fog lists and deletes their pictures.
    void ClearBattleEffects();
    // Draws that only this machine sees (puff pictures, the fog's entry
    // points): the view's first stream, never the counted generator.
    int LocalRand();
    // An icon also kept in a not-owning list still tells the view's icon
    // list of its moves.
    void KeepInViewList(CIcon* icon);

    // ---- Battle: set-up (battle/BattleSetup.cpp)
    // Registers every division, battalion and unit of the armies of sides
    // 0 and 1 in the battle lists, gives each unit its kind, links the two
    // armies and lays out every perimeter. TRUE.
    BOOL SetupBattleArmies();
    // The unit kind of a unit by its place: the first unit of a battalion
    // leads it (the army's first leads the army), the others take the
    // battalion's type.
    static int BattleUnitKind(int division, int battalion, int unit, int battalionType);
    // Puts every unit of the battle on the field where it stands: each unit
    // is bound to the battlefield's grid and the units' route grid (built
    // once per battle by whoever loads it; the men of the side that holds
    // the field's gates get `holderRoutes`, built here, through which
    // their gates lead) and to its army's side, moved to the nearest free
    // spot and updated once. A unit that waits off the field (a detachment
    // yet to arrive) stays off it.
    void PlaceBattleUnits(CBattleGrid* grid, CPathGrid* routes, CPathGrid* holderRoutes);
    // Before that, a man whose starting place is taken steps to the nearest
    // free place on his army's own ground (within 100, in sight).
    void StandOnOwnGround(CUnit* u);

    // ---- Battle: the step (battle/BattleStep.cpp)
    // The battle's share of the tick routine: one simulation step whenever
    // the speed setting's period has passed; at the end of the battle the
    // results screen.
    void BattleStep();
    // One simulation step: the orders due, weather and effects, every
    // division, battalion and unit, the armies in slot order, the terrain.
    // FALSE when an army has left the battle (the battle is over); the
    // tick then stays where it is.
    BOOL RunBattleStep();
    // The picture of the missile a unit has just loosed (the arrow or the
    // shot sprite), before the missile joins the flight; none when the
    // battle has no such sprite (a battle without a screen).
    void GiveMissileSprite(CUnit* unit);
    // One step of the view along the scroll velocities, once the scroll
    // setting's period has passed since the last: a velocity that would
    // take the view past the field's edge is dropped, and scrolling ends
    // when none is left or the view cannot move.
    void ScrollBattleStep();
    DWORD LastScrollStep = 0;  // when the view last scrolled a step (ms)
    int32_t ScrollStepCount = 0;

    // ---- Battle screen (battle/BattleLoad.cpp, battle/BattlePanels.cpp,
    // battle/Screenshot.cpp, battle/EndScreens.cpp)
    // The entry of the battle mode: loads the battle the fields below name
    // and places the armies handed over in Battle. FALSE, after an
    // "ERROR: ..." and with the battle freed, when the battlefield cannot be
    // shown (no background) or no armies were handed over.
    BOOL InitBattleMode();
    // The pictures folder + `name` as the view's background.
    BOOL LoadBattlePicture(const char* name, BOOL fitFrame, BOOL render, BOOL redraw);
    // The markers, both clans' unit sets (only those their armies field),
    // their flags and the shared sprites. TRUE; a missing picture is
    // reported by its loader and leaves its sprite missing.
    BOOL LoadBattleSprites();
    // Background, panel and small map, heights and zones, terrain file,
    // terrain objects and path grids of the battlefield. FALSE (reported)
    // when the background, the terrain file or the path database there is
    // cannot be read.
    BOOL LoadBattleMap();
    // The sprites of the battlefield's terrain objects, flags aside.
    BOOL ReadTerrainRectDatabase(const char* keyPrefix);
    // Headquarters `kind` (1 or 2) of `side`: its army's key point at a
    // free spot near (x, y) (both -1000: where the army chooses), with the
    // side's flag, set up on the battle grid and kept by the battlefield's
    // terrain list. A clan without flags flies the first clan's. Null
    // without that side's army or for another side or kind.
    CKeyPoint* PlaceSideFlag(int side, int kind, int x, int y);
    // The map's flag placeholders stand for the sides' headquarters: each
    // leaves `terrain` (before its features are set up) and is returned,
    // for PlaceHeadquarters once both armies are the view's.
    static std::vector<CFlagPlace> TakeFlagPlaceholders(CTerrainList& terrain);
    // Each side's headquarters at the places the map gave, each army's
    // stored in the other as its enemy headquarters. Every battle, shown or
    // headless, places them so: the computer's target and its pursuit read
    // them.
    void PlaceHeadquarters(const std::vector<CFlagPlace>& places);
    // Each army's two headquarters are its anchors: one the map gave no
    // place flies behind its army's commander. Then each army's point is
    // centred between its two (CArmy::CentreArmyPoint). Call once the
    // divisions stand on the battle grid.
    void CenterArmyAnchors();
    // The picture of a feature of map-object `type` from sprite `spriteId`
    // at its place; null when that sprite is not loaded.
    CTerrainIconLink* PlaceFeatureIcon(CTerrain& feature, int type, int spriteId, int iconId);
    // The clan name of a side's clan.
    CString BattleClanName(int side);
    // Which army leads the battle on its battlefield, into both armies and
    // the battlefield's features.
    void SetLoadingBattlefieldFlags();
    // The unit whose picture is hit at the window point (x, y) of the field
    // area; null when none.
    CUnit* HitTestUnitAt(int x, int y);
    // Features set up from the terrain database, their icons placed, the
    // path grids built with the battlefield's path database (built first
    // when the battlefield has none yet). FALSE (reported) when the path
    // database is there but cannot be read.
    BOOL LoadPathDatabase();
    // Writes the path database of the battle's fine path grid into
    // `fileName`, showing how far it has come at the window's top left in
    // the letter set; FALSE (reported) when it cannot be written.
    BOOL BuildPathDB(const char* fileName);
    // The portrait column of the panel, with each division's strength bar.
    void PlaceBattleMarkers();
    // Brings every division's strength bar up to date and shows those that
    // changed (all of them with `all`).
    void UpdateDivisionMeters(BOOL all);
    // The command buttons of the battle screen and the division slots'
    // portraits and panel columns. FALSE outside the battle mode.
    BOOL LoadBattleButtons();
    // The picture that shows a unit of `kind` for `side`: an icon of the
    // side's unit set; null when the set is not loaded (a battle without a
    // screen).
    IUnitIcon* MakeUnitIcon(int side, int kind, int divisionIndex);
    // A division's marker from sprite `spriteId` (225 its flag, 226 its
    // order's target), hidden off the field; null when not loaded.
    IUnitIcon* MakeDivisionIcon(int spriteId);
    // The battle mode's exit work: frees the battle's pictures, buttons,
    // lists, armies and battlefield.
    void ExitBattleMode();
    // Draws what moved since the last frame and shows it.
    void DrawBattleScene();
    // The battle being loaded or fought (made on first use, so that the
    // armies can be built on its grid before the battle mode is entered).
    CBattleState& GetBattleState();
    // Scrolls so that the field point (x, y) is the centre of the view, as
    // far as the field allows, and shows it.
    void ScrollBattleTo(int x, int y);
    // Saves the screen (or, in battle, the whole battlefield) as the next
    // free numbered JPEG of the player's screenshots folder, and says in the
    // log where it went (or that it could not be saved).
    void SaveScreenshot(BYTE whole, BYTE markersOnly);
    // The picture keys (Print Screen with its modifiers, F3, F4) released:
    // TRUE when the key was one of them.
    bool OnPictureKey(UINT key);

    // ---- The end screens, mode 19 (battle/EndScreens.cpp)
    // Shows the ending the campaign has reached and resets the campaign.
    // FALSE, with the cursor shown again and nothing drawn, when the stage
    // is no end stage ("Invalid end mode attained - stage %d") or its
    // picture cannot be loaded; TRUE after the whole sequence.
    BOOL RunEndScreens();
    // The campaign's end state: battle 1 of the stage it ends in.
    void GetCampaignEndState(int& battle, int& stage);
    // Whether the end screens show a stage: every end stage, 14 to 24.
    static bool IsShownEndStage(int stage);
    void FadeEndPicture(bool in);
    void RollEndIcon(CIcon* icon, int x, int from, int to, int step, const CRect* band);
    CIcon* AddEndIcon(const CString& name);

    // ---- Battle panels (battle/BattlePanels.cpp)
    // Opens (at x, y; both -1000: beside the division's portrait column) or
    // closes the division panel of division slot `divisionIndex`. TRUE.
    BOOL PlaceDivisionPanel(BOOL show, int divisionIndex, int x, int y);
    // Opens the target panel's grid at (x, y) or closes it.
    void CloseDivisionPanels(BOOL show, int x, int y);
    // Lights the marker of each division's standing order.
    void UpdateOrderMarkers();
    // The local side's divisions without a known standing order are given
    // the defence, as the player gives orders: between two steps (the
    // battle step runs it before the step), so that the record is due in the
    // coming step alone and, between two machines, travels to the peer with
    // the tick like any other order.
    void DefendUnorderedDivisions();
    void DrawOrderMarker(int divisionId, int kind, BYTE flag);
    void ShowOrderPanel(BOOL show);
    void ShowFormationPanel(BOOL show);
    // Draws the open panels' buttons again over what the field drew under
    // them.
    void RefreshOverlayIcons();
    // The backings of the army's order panel and formation panel, in the
    // view's icon list; shown with their panels.
    CIcon* PanelBackings[2] = {nullptr, nullptr};
    // A target button (17..28) for division `divisionId` of the local side:
    // its standing order given again with the button's formation, queued at
    // the current tick, and the order waiting for a point on the field
    // (unless it regroups or retreats). FALSE when the division is not found.
    BOOL QueueDivisionAction(int divisionId, int button);
    // The division's formation that a target button 17..28 stands for; -1
    // for any other button.
    static int TargetButtonFormation(int button);
    // Opens the target panel beside the division panel's button at
    // `button` (100 right, 20 up), kept inside the field view.
    void OpenTargetPanel(CPoint button);
    // The division symbol sprite (4..23) of an arm 0..4 and grade 0..3; -1
    // for any other.
    static int TacticSymbolIndex(int arm, int grade);
    // Where the results screen shows its heading (index 0) or the player's
    // division `index`.
    CPoint& GetResultIconPos(CPoint& point, int index) const;
    // Holds the battle clock while a panel is open (never in a networked
    // battle) or lets it run again.
    void HoldBattleClock(BOOL hold);
    void ShowArmyPanel(BOOL show, int first, int last, BYTE bit);
    CPoint TargetPanelPos{0, 0};
    BYTE TargetRows = 3;
    BYTE TargetColumns = 4;

    // What the menus and the deployment screen hand to the battle mode
    // besides the battlefield and the clans.
    CGameTime BattleDate;                   // when the battle is fought
    std::unique_ptr<CBattleState> Battle;   // the battlefield and the armies

    // The battle screen's own state.
    struct CDivisionSlot {
        CString Portrait = "-+-";
        BYTE Column = 255;
        CDivision* Division = nullptr;
        CSprite* PortraitSprite = nullptr;  // the sprite list's
        CIcon* PortraitIcon = nullptr;
        CIcon* RedX = nullptr;
        std::unique_ptr<CDivisionMeter> Meter;  // the strength bar under the portrait
        CRect MeterRect;                        // where it stands on the panel
    };
    CDivisionSlot DivisionSlots[15];
    CSprite* UnitSetSlots[20] = {};  // side s at s x 10 + 0..9, the sprite list's
    CIcon* OrientationPointer = nullptr;
    BYTE KeyboardReady = 1;
    BYTE MouseReady = 1;
    BYTE OverlayFlags = 0;
    int32_t PanelDivision = -1;
    CPoint DivisionPanelPos{0, 0};
    int32_t ShotCounter = 0;
    DWORD BattleLoadStart = 0;

    // ---- Battle state
    int32_t PlayKind = 0;           // 2: a campaign battle
    uint32_t BattleTick = 0;        // the current simulation tick
    IViewArmy* BattleArmies[4] = {nullptr, nullptr, nullptr, nullptr};  // by side, not owned
    CSortedLinkList<TargetOrderRecord, 0> TargetOrders;  // records owned by the view
    CSortedLinkList<UnitOrderRecord, 2> UnitOrders;      // records owned by the view
    CLinkList<NetOrderRecord> OutgoingOrders{true};
    BYTE Recording = 0;
    BYTE LastSendFlag = 0;  // the send flag of the last division order given
    IDemoOrderSink* DemoSink = nullptr;
    CWeatherState Weather;
    CIconList EffectIcons;  // puffs; the view's icon list owns them
    CIconList FogIcons;     // fog pictures; likewise
    // The armies by side (not owned here: whoever loads the battle keeps
    // them) and every division, battalion and unit of both, in the order
    // the set-up registers them (the lists own none).
    CArmy* Armies[4] = {nullptr, nullptr, nullptr, nullptr};
    CDivList BattleDivisions;
    CBattList BattleBattalions;
    CUnitList BattleUnits;
    CMissileList BattleMissiles;  // in flight; owns them
    CTerrainList* BattleTerrain = nullptr;  // the battlefield's, not owned
    CBattleGrid* BattleGrid = nullptr;      // likewise
    int32_t BattleFrame = 0;   // simulation steps run
    int32_t StepCount = 1;     // the tick advances while below it
    DWORD LastBattleStep = 0;  // when the last simulation step ran (ms)
    // The shortest time between two simulation steps, in ms: the fastest
    // speed level (a period of 0) would otherwise step on every pass of the
    // loop, as fast as the machine goes, and a battle would be over before
    // the player could look at it. 50 steps a second: twice level 8.
    static constexpr DWORD kFastestStep = 20;
    // The time between two simulation steps now (ms), never below
    // kFastestStep: the player's speed level, or the fastest while the
    // fast-forward key holds.
    DWORD BattleStepPeriod() const;
    // The time between two scroll steps now (ms).
    DWORD ScrollStepPeriod() const;

    // ---- Formations and the after-battle summaries (shell/ViewFormations.cpp)
    // Reads the formation list file into the view's three lists. A file
    // that cannot be read whole shows "ERROR: Default Formation Lists could
    // not be opened!", keeps the lists as they were and answers FALSE.
    // Armies and divisions point into the lists: load only while no battle
    // holds them.
    BOOL LoadDefaultFormationLists(const char* fileName);
    // The same for `fileName` in the document's data folder.
    BOOL ReloadDefaultFormations(const char* fileName);
    // Each side's army fills its summary; must run while the battle's armies
    // stand (the results screen and the aftermath read them).
    void FillStatusSummaries();
    // Both summaries emptied, their nodes deleted.
    void ResetStatusSummaries();
    CFormationLists FormationLists;
    CStatusSummary15 StatusSummaries[2];  // by side

    // ---- Battle popups (battle/BattlePopups.cpp)
    // Army message or notice `message` in the battle popup: the speaker
    // `person` is -3 or -4 for the generic soldier of side 0 or 1, -1 for
    // none, else a general's id; `element` is what the message is about;
    // `valueA` is how much the player knows of a unit. The clock of a
    // single-player battle waits while it is up; the pause (13) stops it in
    // every game.
    void DoSoldierInfoPopup(int message, int person, CArmyElement* element, int valueA, int valueB);
    // The keys a popup that only informs gives way to (WM_KEYDOWN or
    // WM_KEYUP, the key's code): the battle's pause, the chat key and the
    // chat line being typed.
    bool IsBattleKey(UINT message, UINT key) const;
    // The keys the battle answers under any dialog it raised (its notices,
    // questions, cards, the pause, the options, a message box), which the
    // application hands it before the dialog (WM_KEYDOWN or WM_KEYUP, the
    // key's code): the picture keys take their picture, and Shift and Ctrl
    // are followed for them. TRUE when the dialog is to see nothing of the
    // key; outside the battle, never.
    bool TakePopupKey(UINT message, UINT key);
    // A notice picture by name, closed by any click or key.
    void DoMessagePopup(const char* name);
    // A yes/no question by picture name ("popup dialog army retreat"): TRUE
    // for yes. The clock of a single-player battle waits for the answer.
    BOOL DoChoicePopup(const char* name);
    // The division information dialog for `general`, the view's division
    // panel: 1 OK, 2 Cancel, 0 when its pictures cannot be loaded. The arm
    // chosen is written into the general.
    int RunDivisionSelectDlg(CPerson& general);
    // Shows, one popup each, what the armies have queued for the player:
    // the local side's first.
    void ShowArmyMessages();
    // The Pause key in battle: the pause popup, the clock stopped until it
    // closes.
    void PauseBattle();
    // The clan name of the army on `side`; empty when not known.
    CString BattleClanName(int side) const;
    int32_t BattleClans[4] = {-1, -1, -1, -1};  // clan index by side
    // The document's pictures folder; without a document (a battle run
    // headless) PicturesFolder.
    CString GetPicturesFolder() const;
    CString PicturesFolder{"Pictures\\"};
    BYTE DemoPlayback = 0;
    int32_t NetworkPopup = 0;
    BYTE PauseRunning = 0;
    DWORD RunningTime = 0;  // battle time run, up to the last pause (ms)
    DWORD ResumeTime = 0;   // when the battle last resumed

    // ---- Options, the volume screen and the pause (shell/OptionsScreens.cpp)
    // Fills the options dialog from the profile, runs it, and applies,
    // stores and saves what it returns. 0 when it could not be shown or the
    // player left for the main menu, else 1.
    int RunOptionsDialog(BOOL askQuit, BOOL bringToFront);
    // Escape during play: the clock of a single-player game stops while the
    // options are open.
    void PauseForOptions();
    // New music and effects levels (0..9; -1 keeps one), stored and handed
    // to the sound engine.
    void ApplyVolumes(int music, int effects);
    BOOL InitVolumeScreen();
    void OnVolumeSliderDown(CPoint point);
    void OnVolumeSliderDrag(CPoint point, BOOL redraw);
    void OnVolumeSliderUp(CPoint point);
    // The volume screen's slider level 0..100 for a level 0..9, and back.
    static int VolumeSliderLevel(int level) { return level * 100 / 9; }
    static int VolumeLevelOfSlider(int slider);
    BYTE DisplaySwitchA = 0;
    BYTE DisplaySwitchB = 0;
    BYTE GamePaused = 0;
    int32_t SavedIntervals[3] = {0, 0, 0};
    // Stops the three channels (their periods kept) and marks the game
    // paused; ReleaseTimers sets them going again.
    void HoldTimers();
    void ReleaseTimers();
    // The end of the options' pause: the channels held by HoldTimers go
    // again, channel 1, 2, 3, and the mark is cleared; nothing when none are
    // held or a session is connected (a connected game never holds them:
    // the lockstep runs on under the options).
    void ResumeTimers();
    BYTE MusicDrag = 0;
    BYTE EffectsDrag = 0;
    int32_t PressedVolumeButton = -1;

    // ---- Keys (shell/KeyInput.cpp)
    void OnTypedKey(int character, int repeat, int flags);
    // The army commands of the battle screen by key; nothing outside a
    // loaded battle.
    void OnCommandKey(int character);
    // The menu key of the battle screen: closes the open panels, or opens
    // the panel of the selected division nearest the middle of the view.
    void TogglePanelsByKey();
    BYTE ArrowBits = 0;  // bit 0 up, 1 down, 2 left, 3 right
    // Set by the "0" key: the battle runs and scrolls at the fastest levels
    // until it ends or the player sets a level again. The player's chosen
    // levels stay in the profile, so the next battle starts at them.
    BYTE FastForward = 0;
    // The speed and scroll levels in force: 9 while fast-forwarding, else
    // the document's.
    int EffectiveSpeedLevel() const;
    int EffectiveScrollLevel() const;
    int32_t ScrollVelocityX = 0;
    int32_t ScrollVelocityY = 0;
    int32_t ScrollStep = 5;
    BYTE Scrolling = 0;
    BYTE ChatAllowed = 0;
    BYTE ChatOpen = 0;
    BYTE ChatStream = 1;
    BYTE StatisticsAllowed = 0;
    BYTE StatisticsLines[2] = {0, 0};
    BYTE EffectsShown = 1;
    int32_t NextFocusDivision = -1;

    // ---- Battle screen mouse input and command buttons (shell/BattleInput.cpp,
    // shell/CommandButtons.cpp)
    void OnLButtonDownBattle(UINT flags, CPoint point);
    void OnLButtonUpBattle(UINT flags, CPoint point);
    void OnRButtonDownBattle(UINT flags, CPoint point);
    void OnMouseMoveBattle(UINT flags, CPoint point);
    // The pointer left the game's window: the edge scroll stops.
    void OnMouseLeaveBattle();
    // Every division of the local side still in the battle, selected.
    void SelectAllDivisions();
    // The local side's division `index`: selected alone and centred. With
    // `keepSelection`, a division already among the selected ones leaves
    // them all selected.
    void FocusDivision(int index, BOOL keepSelection = FALSE);
    // The list index of the local side's division numbered `number`, or -1.
    int DivisionIndexOf(int number) const;
    // Centres the visible field on a field point, as far as the field
    // allows, and shows it.
    void CentreFieldOn(int x, int y);
    // The player moves the view to a field point: a recorded demo notes
    // it, a watched one lets its camera rest for a while.
    void LookAtField(int x, int y);
    void ReleaseDemoCamera();
    // The waiting order, given its target point: queued for every selected
    // division, and the command cursor put away.
    void CompletePendingCommand();
    // The waiting order dropped, its cursor put away.
    void CancelPendingCommand();
    // Forgets what the player had under way on the battle screen: the
    // selection (whose divisions go with the battle), the waiting order,
    // the rubber band and the focused division. Run when a battle begins
    // and when it ends.
    void ResetBattleInput();
    // The division marker of the panel (ids 500..599) under a window point:
    // the division it stands for, or null.
    CDivision* DivisionMarkerAt(CPoint point);
    // A window point on the small map, as the field point it shows.
    CPoint MinimapToField(CPoint point) const;
    // The window rectangle of the small map.
    CRect MinimapWindowRect() const;
    // The open panels' button under the pointer drawn down, the one left
    // put back up.
    void HoverPanelButton(CPoint point);
    // The local side's element under a window point: its division, or null.
    CDivision* DivisionAtPoint(CPoint point) const;
    // The own live unit whose drawn picture, a few pixels wider, holds the
    // window point; null when none.
    CUnit* OwnUnitDrawnNear(CPoint point) const;
    // The live unit of `side` (-1: either side) under a window point of the
    // field view, or null. The battle screen keeps no unit panel besides.
    CUnit* UpdateUnitPanel(CPoint point, int side) const;
    // The information popup of a unit of either side: what its division is
    // doing, and its figures as far as the player can know them.
    void ShowUnitInfo(CUnit* unit);
    // The cursor of an order that waits for its point on the field.
    void ShowOrderCursor();
    HCURSOR OrderCursor = nullptr;
    // The cursor the battle screen shows of its own (an armed order's), or
    // null: the arrow's.
    HCURSOR BattleScreenCursor() const;
    // Closes whichever battle panels are open.
    void CloseBattlePanels();
    // A division's panel: opened beside its portrait with the division
    // focused, or, when its panel is open, closed. The division is selected
    // alone unless it was one of several selected: those stay selected, and
    // an order chosen on the panel goes to them all.
    void ToggleDivisionPanel(CDivision* division);
    // The army's retreat asked of the player: TRUE on yes while the battle
    // goes on; FALSE at once when the army has already left the field.
    BOOL AskArmyRetreat();
    // TRUE when a click executed a button.
    BOOL OnCmbClicked(int x, int y, BOOL rectangleOnly);
    void ExecuteCmb(int id);
    // The view's chosen-order record and the divisions selected (not owned).
    CCommandState Command;
    BYTE CommandPending = 0;
    BYTE OrderCursorShown = 0;
    CIcon* CommandCursor = nullptr;  // in the view's icon list
    int32_t FocusedDivision = -1;
    BYTE BattleReady = 0;
    BYTE BandActive = 0;
    BYTE ButtonDownOnField = 0;
    CPoint BandStart{0, 0};
    CPoint BandEnd{0, 0};
    int32_t PressedButton = -1;
    int32_t PressedOrderButton = -1;
    CRect PanelRects[2];
    // ---- The battle set-up (ui/BattleCatalogue.cpp)
    // What a chosen battle leaves for the deployment and battle screens,
    // filled by SetupBattle from the battle catalogue:
    //   BattleNumber   the catalogue battle (below, with the screen state);
    //   BattleMap      the battle map it is fought on (0..38; -1 the random
    //                  battle, -2 the tournament battle);
    //   BattleClock    the calendar clock at which it starts;
    //   BattleClans    the clan ids of side 0 and side 1 in the loaded world;
    //   SingleCampaign set when the tournament's own world was loaded.
    // The document then holds the battle's world (its clans and generals)
    // and the campaign year of the battle; the view's formation lists are
    // read again.
    // Loads battle `battleNumber` (or, with `scenarioPath`, that world file
    // at a drawn clock); with `setSides` the two clans are looked up in it.
    // FALSE when the world cannot be loaded or a clan is missing.
    BOOL SetupBattle(int battleNumber, bool setSides, const char* scenarioPath);
    // The generals of both battle clans made ready for a battle that can be
    // recorded: each rested as the army exchange rests him (in use when
    // alive; 25 years since his last action, else 10), then, from `seed`
    // (the battle's seed when its scenario was shared, the one a demo
    // keeps with its scenario), the captains their troops call for named,
    // and every
    // general's figures taken from his record. The two-player exchange,
    // the scripted demos and the playback of a demo all call it on the
    // same loaded world, so that both games and the replay field the same
    // captains under the same generals. It seeds the counted generator with
    // `seed` and draws from it: callers seed it again before the battle
    // starts.
    void ReadyBattleGenerals(uint32_t seed);
    // The ids of the captains named for the battle of the loaded world:
    // they serve in that battle only and are not kept with a roster army
    // (PruneRosterArmies lets them go), so that no army carries ids named
    // in the other player's range into its slot.
    std::vector<int32_t> BattleCaptainIds;
    // The after-battle screen's buttons: OK, and the strength button in a
    // campaign or the tournament.
    void AddStrengthButton();
    // The battle's date under the name the menus and the exchange give it:
    // one clock, whichever screen sets it, is the one the weather reads.
    CGameTime& BattleClock = BattleDate;
    int32_t BattleMap = 0;
    BYTE SingleCampaign = 0;
    BYTE SinglePlayRoster = 0;  // the roster screen's byte; single play clears it

    // ---- Into the campaign: the setting (7), new-campaign (6) and load (8)
    // screens (campaign/CampaignSetting.cpp)
    BOOL InitCampaignSetting();
    BOOL InitCampaignSelect();
    BOOL InitNewCampaignMap();
    void OnMenuLButtonDown(UINT flags, int x, int y);
    // The chosen campaign's map and text shown, its button and the level's
    // drawn down, the others up.
    void DrawCampaignChoice();
    // Opens campaign 1..5 behind its title picture. FALSE, with the old
    // world kept and the player back on the setting screen, when the
    // picture or the campaign's file cannot be read.
    BOOL InitNewCampaign(int campaign);
    BOOL InitLoadGameSlots();
    int32_t CampaignChoice = 1;  // 1..5

    // ---- The world map, mode 9 (campaign/WorldMap.cpp, campaign/WorldEvents.cpp)
    // The campaign's rules between two battles; the screen shows what they
    // say (ShowTurnScreen) and passes the clicks back.
    CCampaignTurn& GetCampaignTurn();
    BOOL InitWorldMode();
    BOOL LoadWorldButtons();
    void LoadClanStrengthSprites();
    void PlaceClanStrengthIcons();
    void DrawCurrentYear(BOOL showYear, BOOL showAllClans, BOOL renderEach);
    // Writes again the year, the clans' figures and the open clan panel's
    // rows that meet `area`, which the caller has just drawn again bare from
    // the icons, and none other, into the back buffer; returns the union of
    // the map's texts it wrote (empty when none met the area). The clans
    // whose figures the open panel hides stay unwritten, as ShowClanInfo
    // leaves them.
    CRect RedrawWorldTextsUnder(const CRect& area);
    // DrawCurrentYear's work, limited to the texts that meet `under` when it
    // is given; returns the union of the texts written.
    CRect WriteWorldTexts(BOOL showYear, BOOL showAllClans, BOOL renderEach, const CRect* under);
    // Draws again, into the back buffer within `r`, the pictures laid over
    // the world map (a story event, a result, a stage introduction, the
    // clan panel with its rows, a turn button's card), so that they stay
    // over a text just written there.
    void DrawMapPicturesOver(const CRect& r);
    // The clan panel only reads the world.
    void ShowClanInfo(int clan);
    void HideClanInfo();
    // Writes the panel's three rows into the back buffer; with `clip`, only
    // the letters' parts inside it.
    void DrawClanInfoText(int clan, const CRect* clip = nullptr);
    void LoadClanFlags();
    CSprite* GetCastleFlagIndex(int clanId);
    void DrawCastles();
    // Every sprite and icon made again from the world as it stands, and
    // the whole map drawn; the campaign is not stepped.
    void RebuildWorldMap();
    // An enemy attack when one comes (after the autosave): its picture and
    // the deployment. 0 when none comes (the map waits).
    int StartCampaignBattle();
    void ShowEventImage(int stage, int battle, BOOL won);
    void ShowEventPreImage(int stage, int battle);
    void ShowStoryEvent(int event);
    void CloseStoryEvent();
    void ShowStoryEventResult(const char* stem, BOOL yes);
    void ShowStageIntro(int stage);
    void StepWorldAnimation(int channel);
    // Puts on screen what the campaign's turn says comes next: a story
    // event, a result, a stage introduction, a battle (its picture, then
    // the deployment), the end screens, or nothing (the map waits).
    void ShowTurnScreen();
    // A picture in the picture dialog until it is clicked; a picture that
    // cannot be read is reported once and skipped.
    void RunPictureDlg(const CString& name);
    void OnLButtonDownWorld(UINT flags, CPoint point);
    void OnLButtonUpWorld(UINT flags, CPoint point);
    // Resting the pointer on a turn button shows the card of what it does
    // above the buttons (ShowWorldButtonHint; 0 takes the card down).
    void OnMouseMoveWorld(CPoint point);
    void ShowWorldButtonHint(int button);
    int32_t worldHintButton = 0;  // the turn button whose card is shown, 0 none
    BYTE freshCampaign = 0;
    BYTE stageIntroSettled = 0;
    int32_t stageIntro = 0;
    int32_t clanInfoClan = 14;  // 1..12 open, 14 none
    // No picture, question, panel or pressed button on the world map: the
    // player's own moves (the options, a save) may come.
    bool IsWorldMapIdle() const;
    BYTE eventResultShown = 0;
    CEventMedia currentEvent;
    CString LastPicture;  // the last picture the picture dialog showed
    std::unique_ptr<CCampaignTurn> m_pCampaignTurn;

    // ---- The campaign's end, its saved games and the region screen
    // (campaign/WorldEvents.cpp, campaign/RegionScreen.cpp, shell/LoadCampaign.cpp)
    // The ending of `stage` (the end screens, mode 19).
    void ShowCampaignEnd(int stage);
    // The main menu's "Load Campaign": the load dialog, then the chosen
    // slot read and the world map shown as it was saved. FALSE, with the
    // world and the menu as they were, when nothing was loaded.
    BOOL LoadCampaignFromMenu();
    // Mode 10: the region of clan `regionClan` (a clan id of the world),
    // its six pages along the bottom and a flag over the chosen page.
    BOOL InitRegionMode();
    BOOL LoadRegionSprites();
    BOOL PlaceRegionIcons();
    BOOL ShowRegionPicture(const CString& path, BOOL render);
    static CString GetRegionText(const CNation& clan, int index);
    static CString GetRegionLabel(const CNation& clan);
    // The flag moves over page 0..5.
    void SelectRegionPage(int page);
    // A line written on a region page, at its place on the page's large
    // picture.
    struct CRegionLine {
        CString text;
        int x, y;
    };
    // The lines page 1..6 of the clan's region is written with: its castles,
    // its lord and its army as the campaign stands this year, with the year
    // (none for the pages the kit draws whole), laid out for letters
    // `letterWidth` wide. Reads the world and changes nothing: the caller
    // loads the pages' letters (CampaignPictures::kRegionLetters).
    std::vector<CRegionLine> GetRegionPageLines(int page, int letterWidth) const;
    // The clan's leader while he lives and serves it, else its foremost
    // general alive; null for a clan without one.
    const CPerson* GetRegionLord() const;
    // Writes page `page`'s lord's face and, when `lines` is given (the large
    // page), its lines with the letters loaded into the page's picture,
    // which becomes true colour.
    void WriteRegionPage(CSprite& picture, int page, const std::vector<CRegionLine>* lines);
    void OnLButtonDownRegion(UINT flags, CPoint point);
    int32_t regionClan = -1;
    int32_t regionPage = 1;  // the page the flag stands over

    // ---- The single-battle menu, mode 4 (ui/SingleBattleMenu.cpp)
    BOOL InitSingleBattleMenu();
    // The menu's share of the tick routine: the fire marker on channel 1.
    void DrawWaitForBattle(int channel);
    void OnLButtonDownSbttlMenu(UINT flags, CPoint point);
    void OnLButtonUpSbttlMenu(UINT flags, CPoint point);
    void OnRButtonDownSbttlMenu(UINT flags, CPoint point);
    void OnMouseMoveSbttlMenu(UINT flags, CPoint point);
    // Mode 5 in single play: sets the chosen battle up and goes on to the
    // deployment (14), or back to the menu (4) when it cannot be loaded.
    BOOL EnterSingleBattle();
    void ExitSingleBattleMenu();

    // ---- The random battle and the tournament (ui/PlayerGames.cpp)
    // "Random": the player's clan is asked (kept in the profile) and the
    // random battle (56) on a drawn free battlefield goes on to mode 5.
    void StartRandomBattle();
    // "Campaign": the tournament dialog over "Single Campaign.ssv"; 1 when
    // a tournament battle (57) goes on to mode 5, else 0.
    int InitTournament();
    // The tournament's first world: the default world with a campaign of
    // no battles, each clan's army raised from its seat as between
    // battles. FALSE (reported) when the world cannot be read.
    BOOL LoadTournamentStart();
    // Each clan's troops as the tournament's battle begins (by clan 1..8),
    // noted when its world is loaded: what a defeat's share is taken of.
    void NoteTournamentTroops();
    int32_t TournamentTroops[9] = {};
    // After a tournament battle, its status booked on its generals: the
    // battle recorded in the tournament's campaign, the beaten clan left
    // with what the battle cost it less (its men who fell and the same
    // share of what stayed home, at least a fifth of its troops), the
    // victor refilled when weak, a year passed, and the tournament and
    // the profile stored. A defeat never adds men to the beaten clan.
    void RecordTournamentBattle();
    // On the results of a tournament battle: the player's clan is out.
    bool TournamentClanOut() const;
    // Whether the battle just fought is the tournament's.
    bool TournamentResults() const { return SingleCampaign && BattleNumber == 57; }
    // The battle number of a spot of the map (9 for an unknown spot).
    static int SpotBattle(int spot);
    CBucketGrid* SpotGrid = nullptr;  // owned while mode 4 lasts
    int32_t HoveredSpot = -1;
    int32_t PreviewSpot = -1;        // the spot whose picture the right button shows
    CSprite* HoverSprite = nullptr;  // in the sprite list
    CIcon* HoverIcon = nullptr;      // in the icon list
    BYTE HoverByte = 0;
    BYTE PreviewLocked = 0;
    BYTE WaitingBanner = 0;

    // ---- The army roster, mode 5 in two-player play (ui/ArmyRoster.cpp, ui/RosterDrawing.cpp)
    // An army is the local clan's lord (the clan record's `group`) with the
    // generals of merit 1000 or more (the army list); each recruited one
    // (flags[0]) leads one division of 30 men. The roster state below lives
    // from the screen's set-up until the exchange or the way back.
    BOOL InitArmyRoster(int battleNumber);
    void ExitArmyRoster();
    void OnMouseMoveRoster(CPoint point);
    // The roster's buttons as the command-button executor runs them.
    void ExecuteRosterCmb(int id);
    // The roster's button-up: its switches, OK (the army exchange) and
    // Cancel (ui/ArmyExchange.cpp).
    void OnLButtonUpRoster(UINT flags, int x, int y);
    // Recruits a division of row `row`'s arm into the picked army; FALSE
    // (nothing spent) without the points or a picked army.
    BOOL OnRosterButton(int row, int value);
    // The disband question for `general`'s division: TRUE on yes.
    BOOL ConfirmDeleteArmy(CPerson* general);
    void OnRosterDeleteButton(int id);
    void NewRosterArmy(int slot);
    void DeleteRosterArmy(int slot);
    void PickRosterSlot(int slot);
    void RefreshRoster(int slot);
    CPerson* FindRosterArmy(int clan);
    void RebuildCommandTree(int clan);
    // Moves the ids of `clan`'s generals (-1: the roster's clan) that lie in
    // minId..maxId (both -1: every id) by `delta`, and the links to them.
    void ShiftGeneralIds(int delta, int clan, int minId, int maxId);
    // The joining player's generals stand this far above their own ids in
    // the army file he sends and in the battle's world, clear of the
    // host's; his own world and slot files keep their own ids.
    static constexpr int kClientIdShift = 10000;
    // Writes the world to `path` as a joining player's army file: the
    // roster clan's generals moved by kClientIdShift in the file only, the
    // world's ids and links as they were before. FALSE when the file could
    // not be written.
    BOOL StoreJoinerArmyFile(const char* path);
    void SelectRosterArmy();
    void RebuildRosterSlots();
    void SortRosterArmies();
    void ResetRosterSlots();
    // Deletes every general of another clan than the roster's (forgetting
    // him in the side results) and rests the roster's own.
    void PruneRosterArmies();
    // Divisions of the picked army by arm, and in all: always counted from
    // the army itself, never kept apart from it.
    int CountRosterDivisions(int arm = -1) const;
    void RefreshRosterPanel();
    void DrawRosterPanel(int slot, BOOL selected, BOOL present);
    void DrawArmySlot(int slot, BOOL selected);
    void RedrawRosterSlot(int slot);
    void DrawRosterUnitRow(int row);
    void DrawRosterPoints();
    void DrawArmyDetail(int clan);
    void OnRecordToggle();
    // The record switch drawn as `RecordBattle` says, while the roster shows.
    void ShowRecordSwitch();
    // The local clan's id in the loaded world.
    int RosterClanId() const;
    // A yes/no question about a general's division ("dialog confirm delete"):
    // his men, horses and rifles and what his division is worth on it.
    BOOL DoConfirmPopup(const char* name, CPerson* general);
    int32_t RosterPoints = 0;           // points left of the picked army
    int32_t RosterRecruited = 0;        // divisions of the picked army
    int32_t RosterSelection[2] = {-1, -1};
    int32_t RosterShownClan = -1;       // clan whose panel is drawn
    int32_t RosterPrices[8][3] = {};    // per clan 1..8: horse, rifle, men (per 30)
    BYTE RecordBattle = 0;              // record the coming battle (read by the demo recorder)
    BYTE ConfirmDisband = 1;            // ask before disbanding
    BYTE RosterNameEntry = 0;           // a new army's name is being typed
    BYTE RosterReady = 0;
    CPersonList RosterArmy;             // the army list, lord first (not owning)
    CPersonList RosterDeleted{true};    // generals made here and dropped again
    CBucketGrid* RosterGrid = nullptr;  // owned while mode 5 lasts
    CRect RosterTracked;                // the slot area, taken at set-up
    CPoint RosterPointer{-1, -1};

    // ---- The army exchange and the file transfer (ui/ArmyExchange.cpp, net/FileTransfer.cpp)
    // The results of SendNetFile and ReceiveNetFile: done (0), the peer had
    // the file already (1), or why nothing (whole) crossed.
    enum : int { kFileSent = 0, kFileHeld = 1, kFileUnreadable = -1, kFileBusy = -2, kFileRefused = -3, kFileLost = -4,
                 kFileCancelled = -5 };
    // Offers `path` to player `receiver` and sends it in chunks; returns
    // when the receiver confirmed it, refused it, stalled or the session
    // ended, whichever comes first.
    int SendNetFile(const char* path, DWORD receiver);
    // Receives an offered file into `path` (through a temporary file
    // renamed when whole); kFileUnreadable when it cannot be written.
    int ReceiveNetFile(const char* path, uint32_t size, DWORD sender);
    // The progress of the file crossing: its sign, on its plate at the foot
    // of the screen's log area, clear of the buttons and of the waiting
    // sign (which on the roster leave the foot line no room for a bar); a
    // percent below 0 takes it away. The sign has that one place. With a
    // `caption` it says that in place of the figure.
    void DrawTransferProgress(int percent, const char* caption = nullptr);
    // The file sign as it stands (TransferSignText, its share done in
    // TransferSignPercent) drawn again; returns its plate.
    CRect DrawTransferSign();
    CString TransferSignText;
    CString TransferLabel;  // "Sending ...", "Receiving ...": the figure's words
    int TransferSignPercent = 0;
    CRect TransferSignRect{0, 0, 0, 0};
    // What the file crossing is to the player ("your army Ken", "the
    // battle's scenario"): named in its sign and in what is said of it.
    // With `his` the other player's army is named as in a sentence of which
    // he is the subject ("his army").
    CString TransferWhat(const char* path, bool incoming, bool his = false) const;
    // Something was said of the file's end this exchange (its own cancel,
    // the other player's): the exchange's end says nothing more.
    BYTE TransferEndSaid = 0;
    // One pass of the session and of the peer's messages, inside a
    // transfer or the exchange.
    void PumpTransfer();
    // A checked offer of the peer: answered (have it or send it) and, when
    // wanted, received; offers that come during a transfer wait their turn
    // (at most kMaxPendingOffers of them, the rest are refused) and are
    // served one after the other, in a loop, once the file is whole.
    void OnNetFileOffer(uint32_t size, const CString& name);
    // An offer that failed its check: refused to the peer, said to the
    // player with `why`.
    void RefuseNetFileOffer(const char* why);
    // Where received and exchanged files go: the document's cache folder,
    // the user's cache folder without a document.
    CString GetCacheFolder() const;
    // Merges the remote side's army of a world file into the document;
    // false, said and nothing merged, when it cannot be taken whole.
    bool LoadArmyStateFile(const char* path);
    // The exchange after OK and the host's Cancel.
    void RunArmyExchange();
    void CancelRoster();
    // The other game said its exchange ended (NET_EXCHANGE_ENDED): a
    // joiner's last switch from the host is spent, and an exchange of ours
    // that answered it ends.
    void OnPeerExchangeEnded();
    // Ends our exchange when it is past the joiner's answer: the other
    // game's part of it is over.
    void EndExchangeForPeer();
    // Gives the waiting sign's place back to what the screen shows there.
    void ClearWaitingBanner();
    // The exchange's stage: 0 none; 1 the host's switch into the
    // deployment is out (host) or awaited (joiner); 2 the joiner has
    // answered it, and the files cross. From stage 2 on, whichever game's
    // exchange ends short of the deployment tells the other.
    BYTE ExchangeStage = 0;
    // The other game ended its part of the exchange (it said so, or the
    // host began another): ours ends too, and says why.
    BYTE ExchangePeerEnded = 0;
    // The joiner's count of the host's switches into the deployment and of
    // the host's ends of an exchange, in the order they came: the switch
    // an exchange took is spent at its end only when nothing came since.
    uint32_t HostSwitchCount = 0;
    struct CNetFileOffer {
        uint32_t size = 0;
        DWORD sender = 0;
        CString path;
    };
    std::deque<CNetFileOffer> PendingOffers;
    BYTE FileWait = 0;
    BYTE FileOffersPending = 0;
    BYTE AlwaysTransfer = 0;
    BYTE ExchangeUnderWay = 0;
    BYTE ExchangeFileFailed = 0;       // a file of the exchange failed or was cancelled: it ends
    BYTE SendingFile = 0, ReceivingFile = 0;
    BYTE FileRefused = 0;              // the peer refused the file being sent
    BYTE TransferCancelled = 0;        // the player pressed Escape during the transfer
    uint32_t FileAnswer = 0;           // the answer to our offer: 10 send it, 11 have it
    int32_t SentFileCount = 0, ReceivedFileCount = 0;
    CGameTime StoredClock;
    DWORD TransferStallMs = 20000;     // a transfer with no progress this long is given up
    // The slowest a file may come, in bytes a second: past the stall time
    // and the file's size at this pace the whole transfer is given up, so
    // a peer that trickles its file cannot hold the screen.
    DWORD TransferMinRate = 32768;
    static constexpr size_t kMaxPendingOffers = 8;
    BYTE OffersOverflowSaid = 0;       // the refusal of surplus offers was said once this transfer

    // ---- The results screen, mode 16 (ui/AfterBattle.cpp)
    BOOL InitAfterBattleMode();
    void OnLButtonDownAfterBattle(UINT flags, CPoint point);
    void OnLButtonUpAfterBattle(UINT flags, CPoint point);
    void ExitAfterBattle();
    void OnMouseMoveAfterBattle(UINT flags, CPoint point);
    // The screen's pictures, the clans' panels and the heading, the 17
    // pieces of the battalion table (hidden), and the player's divisions in
    // their row joined by lines, with their battalions' portraits (hidden).
    void LoadResultSprites();
    void PlaceResultPanels();
    void PlaceResultLines();
    void PlaceDivisionIcons();
    // Where division `index` (1..count) of a result row of `count` stands;
    // index 0 is the row's heading point.
    CPoint ResultRowPos(int index, int count) const;
    // Shows the battalions of the player's division `division` (its place
    // on the result row) under the row; -1 does nothing.
    void ShowResultsDivisionDetail(int division);
    void ClearResultsHighlight(int division);
    // The line of one battalion's commander: his name, the flags and the
    // heads his battalion took.
    void DrawResultLine(const CPerson* general, int x, int y, const CBattalionResult& record);
    // The outcome, the divisions lost and the score under the heading.
    void DrawResultFigures();
    // The Strength button (ui/ResultStrength.cpp): the strength panel of
    // the player's clan, with its figures, shown or hidden.
    void DrawCmbCaption();
    void DrawStrengthFigures();
    BYTE ResultStrengthShown = 0;
    int32_t ResultsShown = 0;  // times the results screen was set up
    int32_t ResultsHover = -1;  // the division whose battalions are shown
    int32_t ResultAnchor = 1;   // the row's place of the commander's division
    CResultSprites ResultSprites;

    // ---- The battle aftermath (ui/BattleAftermath.cpp)
    // Settles what the battle leaves while its armies still stand: the
    // side results, a tournament's or a campaign's records. TRUE when the
    // battle was rated: its record waits for `SettleRatedBattle`, which
    // runs once the battle's armies are gone.
    bool ComputeBattleAftermath();
    // While the battle's armies stand: both armies' status summaries
    // (each battalion's lost and fled counted into its record, with counted
    // draws), then the side results from them. The results screen reads
    // both; the aftermath books them.
    void GatherBattleStatus();
    // Books both sides' gathered status on the generals who led them:
    // their careers' records, experience, standing, level and troops.
    // Only for a battle whose generals live on (the campaign's, the
    // tournament's, a rated one); must run before any of them is deleted.
    void BookBattleOnGenerals();
    // A rated (two-player) battle's record: the roster keeps the player's
    // own generals alone, with their own ids; the army slot earns the
    // battle's points and is stored; the wins, losses and ratings move and
    // the profile is stored. Must not be called while the battle's armies
    // stand: it deletes the opponent's generals they lead.
    void SettleRatedBattle();
    // The roster army's slot earns the battle's points and its win or loss
    // and is stored; FALSE when it could not be stored.
    BOOL SettleArmySlot(CGameInfoRecord& slot, int slotIndex, int side, bool won);
    // The rated battle's win or loss and both ratings, and the profile.
    void RecordRatedResult(int side, bool won);
    // The award rule of one commander: points his results add to (or take
    // from) the player's slot.
    int AwardGeneral(const CSideResultEntry& entry, int score, int total, int divisor);
    // ---- A campaign battle's aftermath (ui/CampaignAftermath.cpp)
    // Settles the generals who fought a campaign battle (both sides): a
    // general fallen with his battalion's leader dead, merit for the
    // living (their records and men lost were booked from the battle's
    // status before); FALSE, changing nothing, outside a campaign.
    BOOL UpdateGenerals(int sideValue);
    // The battle enters the campaign's history and its generals are settled.
    void RecordCampaignBattle();
    // Both sides' records of the battle just fought, the player's won flag
    // and score, for the campaign's history.
    void SummariseBattle(CBattleSummary sides[2]);
    // Fills the side results from the armies when the battle left none.
    void FillSideResults();
    CSideResult SideResults[4];
    int32_t OpponentRating = 1000;
    // A two-player battle counted begun and unfinished in the player's
    // record: only its end (an army out of the battle) settles it; one the
    // session lost, or the player left, stays unfinished.
    BYTE NetBattleCounted = 0;
    // True when an army of the battle on the field has left it.
    bool BattleFoughtToItsEnd() const;
    int32_t PickedArmy = -1;  // army slot 0..4 of the player; -1 none

    // ---- State read by the screens
    int32_t GameMode = -1;
    int32_t PreviousMode = -1;
    int32_t RequestedMode = -1;
    CTimerChannel Channels[3];
    UINT_PTR TimerHandle = 0;
    // The message log's own redraw timer (window timer 2), apart from the
    // three channels: the world map's pictures slide on channels 1 and 2
    // and stop them when they arrive, which must neither stop the log nor
    // be stopped by it. 0 while the log rests.
    static constexpr UINT_PTR kLogTimerId = 2;
    UINT_PTR LogTimer = 0;
    // Says once per run, with "ERROR: <what> \"<file>\" cannot be loaded.",
    // that a file failed; the same file failing again says nothing more.
    // True the first time.
    bool ReportFailedFile(const CString& file, const char* what);
    // Whether a file already failed this run and is still the file that
    // failed (not tried again). A file written anew since, as a rebuilt kit
    // writes every picture, is tried again.
    bool HasFailed(const CString& file);
    // Notes that a file failed, as it stands now.
    void NoteFailedFile(const CString& file);
    BYTE TickGuard = 0;
    BYTE PopupOpen = 0;
    // A battle's popup stays up while this holds 1 (0: none is up); the
    // battle about to be left changes it, and the popup closes: none
    // outlives its battle.
    DWORD BattlePopupWanted = 0;
    // `dlg` closes when the battle is left; returns what the popup under
    // it (if any) watched, for EndBattlePopup once `dlg` has closed.
    DWORD WatchBattlePopup(CGameDialog& dlg);
    void EndBattlePopup(DWORD outer);
    // When a popup of the battle is up: asks it to close, true; the mode
    // waiting to be taken is taken once it has gone, never behind it.
    bool CloseBattlePopupsForLeaving();
    // The battle tick at which the last army message was shown (-1: none
    // yet): the next waits kArmyMessageGap ticks.
    int64_t ArmyMessageTick = -1;
    static constexpr int64_t kArmyMessageGap = 60;
    DWORD PopupWatch = 0;  // set to 1 by a popup's creator; a mode change sets 0
    BYTE ShiftHeld = 0;
    BYTE CtrlHeld = 0;
    BYTE ChatEntry = 0;
    BYTE NetworkScreen = 0;
    BYTE DisplayRestore = 0;
    BYTE ScreenSaverOff = 0;
    // Set when a first start (no profile yet) kept a 1280 x 1024 desktop.
    BYTE FirstStartWide = 0;
    BYTE LogChanged = 0;
    // A line came since the log was last drawn.
    BYTE LogRedraw = 0;
    // The visible field when the log was last drawn on it.
    CRect LogDrawnOver;
    // Where the link's statistics were last drawn over the battle's field
    // (window coordinates; empty when not shown), over which view and when.
    CRect StatisticsArea{0, 0, 0, 0};
    // How often the statistics are drawn again while their figures stay.
    static constexpr DWORD kStatisticsRedrawMs = 250;
    CRect StatisticsDrawnOver;
    DWORD StatisticsDrawnAt = 0;
    BYTE ScreenshotRequest = 0;
    BYTE AfterConnection = 1;
    int32_t LocalSide = 0;
    int32_t OtherSide = 1;
    int32_t BattleNumber = 0;
    int32_t DemoBattle = 0;
    int32_t HoverButton = 0;  // the main-menu button drawn highlighted, 0 none

    // Text entry.
    BYTE TextEntryActive = 0;
    CString EntryText;
    int EntryX = 0, EntryY = 0, EntryMinimum = 0, EntryMaximum = 0;
    // Letters the entry's line shows at once (0: all of them), and the
    // first letter it shows now.
    int EntryColumns = 0;
    int EntryFirstShown() const;
    BYTE EntryChanged = 0;
    // The entry on the battle screen, where the back buffer holds the whole
    // field (shell/TimerChannels.cpp, battle/BattleLoad.cpp): the battle's
    // drawing pass draws the line, when a key changed it or the field under
    // it was drawn again; the keys only ask for it.
    BYTE EntryRedraw = 0;
    CRect EntryDrawnOver;  // the visible field when the line was last drawn
    void DrawBattleTextEntry(bool fieldDrawn);
    // Text over the screen at a place in the window: on the battle screen
    // the back buffer holds the whole field, of which the window shows the
    // visible part; on the others it is the window itself.
    bool DrawsOnField() const;
    CPoint WindowToBuffer(CPoint p) const;
    // Puts back the ground under the window's rectangle `r` (on the battle
    // screen only its part on the field) without showing it; returns the
    // part put back.
    CRect RestoreWindowRect(const CRect& r);
    // Shows the window's rectangle `r`, the battle's open panels over it.
    void ShowWindowRect(const CRect& r);
    void RedrawWindowRect(const CRect& r);
    // Puts back and shows everything the screen shows under the window's
    // rectangle `r`: off the battle's field also its buttons as they are
    // shown, the waiting sign and the texts the screen writes over its
    // pictures (what a line drawn over them for a while covered).
    void RedrawScreenRect(const CRect& r);
    // The chat's lines in the battle, on the field at their place in the
    // window; again when the field under them was drawn or moved.
    void DrawBattleChatLines(bool fieldDrawn);
    // The message log and the link's statistics over the battle's field,
    // drawn after the field itself.
    void DrawBattleOverlays(bool fieldDrawn);
    void DrawBattleStatistics(bool fieldDrawn);
    // The two-player roster's slots and counts that lie under `area` (the
    // message log's), drawn again.
    void RedrawRosterUnder(const CRect& area);
    // What the screen writes straight into its picture (the roster's slots,
    // the results' figures, the lobby's version number) drawn again where
    // the log or the chat has just put `area` back to its ground; returns
    // what must be shown again besides `area` (empty when nothing).
    CRect RedrawScreenTextsUnder(const CRect& area);
    // The lobby's version number beside its picture, its ground put back
    // first; the rectangle drawn.
    CRect DrawLobbyVersion();
    // The results screen drawn again from its ground: panels, icons,
    // figures and buttons.
    void RedrawResultsScreen();
    // An army slot's place on the roster.
    CRect RosterSlotRect(int slot) const;
    // The roster's chat band: the open band between the army slots and
    // the recruit headings.
    CRect RosterChatBand() const;
    // Where the chat stands on this screen, chosen here for every screen:
    // a band of its own, clear of the screen's pictures and signs, the line
    // being typed at its foot (`ChatEntryY`), the lines said from its top,
    // each broken to the band's width, as many as the band holds, newest
    // first. Empty on the screens that keep the whole screen for it (the
    // lines said at the top left, the line typed near the foot).
    CRect ChatBand();
    // Where the lines said stand: in the screen's band, or on the battle
    // map in the open sea right of its title plaque, three rows under the
    // frame (the line typed there stands near the foot). Empty elsewhere.
    CRect SaidChatBand();
    // Where the lines said were last drawn (empty before).
    CRect ChatLinesShown{0, 0, 0, 0};
    int ChatEntryY();
    int ChatBandRows();
    void DrawChatBandLines(const CString& visible);
    CRect ChatDrawnOver;
    DWORD ChatDrawnAt = 0;

    // Command line.
    int ArgCount = 0;
    std::vector<CString> Args;
    BYTE JoinRequested = 0;
    BYTE HostRequested = 0;
    CString JoinAddress;
    CString PlayerName;
    BYTE AskForPlayer = 0;

    // Files of this run to delete at exit (owned).
    CLinkList<CString> TempFiles{true};

    HCURSOR NormalCursor = nullptr;
    CSoundManager SoundManager;
    // What the battle's elements play goes through here (and is recorded).
    CBattleSounds BattleSounds{SoundManager};

    // ---- The network session (net/NetView.cpp), made by the constructor
    std::unique_ptr<CNetSession> NetSession;
    std::unique_ptr<INetSessionView> m_pNetViewLink;
    void CreateNetSession();
    // Whether the session is up.
    bool IsConnected() const;
    // One pass of the session: sockets serviced, messages received.
    void PumpNetSession();
    // Only the sockets: what waits goes out, what arrived is queued, the
    // link kept alive; nothing of the game changes.
    void ServiceNetLink();
    // Ends the session and puts the view's two-player state back.
    void CloseNetSession();
    // The session is gone: closed, said, and the lobby asked for at the
    // top of the next timer pass (never inside the wait that noticed it).
    void OnNetSessionLost();
    // Leaves a connected game as the player asked: the other side is told
    // (it returns to its lobby) and the session is closed.
    void LeaveNetGame();
    // A host in the lobby whose joiner broke the link with a fault goes on
    // hosting, and says so; false (nothing done) in any other case.
    bool KeepHostingAfterFault(const CString& why);

    // Makes sure the loop's next pass comes, to take a mode asked for.
    void WakeLoopForNetMode();
    DWORD NetLastTraffic = 0;      // GetTickCount of the peer's last word
    BYTE NetReturnToLobby = 0;     // set by a loss, taken by OnTimerStep
    int32_t JoinedPlayerIndex = -1;  // lobby row of a player who just joined
    int32_t SelectedRow = -1;        // the lobby's selected row

    // The lobby's texts. The title a rating earns, from "peasant" below 800
    // to "supreme being" from 1300.
    static CString GetRankTitle(int32_t rating);
    // The letters of the longest rank title.
    static int LongestRankTitle();
    // The name piece of an identity text: its first "|"-separated piece,
    // leading separators skipped; empty when there is none. Any length.
    static CString GetFirstToken(const CString& text);
    // The visible part of the scrolling status line: `text` ends in `pad`;
    // a text that fits in `width` characters without its pad stands still,
    // a longer one is rotated left by `offset` and cut to `width`.
    static CString FitMarqueeText(const CString& text, const CString& pad, int32_t offset, int32_t width);

    // The two-player lobby (mode 13): where two players find each other,
    // one hosting, one joining, before both go to the battle menu.
    BOOL InitDualLobby();
    void ResetLobby();
    void StepDualLobby(int channel);
    // The lobby's status line (or the message line over it) at its
    // marquee's next place, into the back buffer.
    void DrawLobbyStatusLine();
    void OnDualLobbyLButtonDown(UINT flags, int x, int y);
    void OnDualLobbyLButtonUp(UINT flags, int x, int y);
    void ExitDualLobby();
    // Whether the lobby stands in a game with the other player: joined to
    // a host, or hosting with a player joined.
    bool LobbyHasOpponent() const;
    // A press on a role that would end the game with the other player asks
    // first, naming him and what follows (`then`); TRUE when the player
    // answers Yes and the game is still there to leave. The other game is
    // then told, and the session closed.
    BOOL LeaveLobbyOpponent(const char* then);
    // The connected joiner's status line: the battle it is joined to.
    CString JoinedBattleStatus() const;
    // The joiner's OK starts the join and the lobby's step takes it on:
    // the window goes on drawing and Cancel gives it up. `result` of the
    // session's StepJoin: 1 joined, -1 failed.
    void EndLobbyJoin(int result);
    void CancelLobbyJoin();
    // The joiner's chosen battle (by its id, in the list as now found), or
    // null; and its offer on the status line (or why it cannot be joined).
    CNetListEntry* FindChosenBattle() const;
    void OfferChosenBattle(const CNetListEntry& entry);
    // The joiner's OK on the chosen battle: its version and clan checked,
    // then the join begun (the lobby's step takes it on).
    void JoinChosenBattle();
    CRect DrawDualPlayerEntry(BYTE dimmed, BYTE blank);
    void DumpPlayerRecord(const CString& identity, BYTE localPanel, BYTE clear);
    // Where a rank title of `length` letters stands in the local or the
    // remote record panel: its left, its letters' advance, whether in the
    // small form of the screen's letters, and whether it takes the place of
    // its line's colon. Every title of a layout, in either panel, is
    // written in one lettering at one advance.
    struct RankTitlePlace {
        int x, advance;
        bool small, overColon;
    };
    RankTitlePlace PlaceRankTitle(int length, bool localPanel);
    // Writes a record panel's rank title on the line at y as placed;
    // returns the rectangle of its letters.
    CRect DrawRankTitle(const CString& title, int y, const RankTitlePlace& place);
    // The rectangles of the rank titles last written, local and remote.
    CRect RankTitleDrawn[2];
    void DrawDualListRow(const CString& identity, int32_t row, BYTE dimmed);
    // ---- The battle in lockstep (net/Lockstep.cpp): the host steps and
    // sends each tick with its orders, the joiner steps once per tick and
    // answers with a receipt of its own orders and random-call count.
    // The network work of a battle pass: the peer's messages, resends, and
    // the change of mode they asked for (made here, at the top of the loop).
    void StepBattleNetwork();
    // Empties the session's queue in the battle: ticks and receipts (a
    // repeated tick of one batch dropped first), the end of the battle,
    // its acknowledgement and the out-of-sync message.
    void ProcessBattleMessages();
    // Checks a whole tick message (its layout, every record's tick, every
    // division named in the peer's army) and only then queues its orders
    // for the peer's side. The records queued, or -1, with nothing queued,
    // for a message that is not whole; `error` then says why.
    int ApplyPeerOrders(const BYTE* message, DWORD size, CString* error = nullptr);
    // The host's tick before its step; the joiner's receipt after it.
    void SendNetTick();
    void SendNetReceipt(uint32_t tick);
    // Sends the kept tick or receipt again when the peer has been silent
    // longer than the resend time-out; gives the session up after 50.
    void CheckNetResend();
    // The battle's end over the network: begun when the armies say it is
    // over; FALSE while it waits for the peer (nothing is simulated).
    void BeginNetBattleEnd();
    BOOL StepNetBattleEnd();
    // The armies' posture and skill, drawn (counted) alike on both peers as
    // a connected battle loads: army 0's two draws, then army 1's.
    void DrawNetArmySettings();
    // The lockstep's state for a new battle.
    void ResetLockstep();
    // The generals' selection on the deployment screen: the own slots,
    // formation and side choice to the peer; then the peer's, checked and
    // applied to its army. FALSE when the wait ended without a block.
    void SendGeneralSelection();
    BOOL WaitForOpponentGenerals();
    // Applies a checked selection block to the opponent's army; FALSE, with
    // the army untouched, for a general or formation the game lacks.
    BOOL ApplyOpponentGenerals(const BYTE* block, DWORD size, CString* error = nullptr);
    // The deployment screen's start against a peer: the selections
    // exchanged and both seeded alike (FALSE when the session or the screen
    // went meanwhile); then the host's call into the battle and the
    // joiner's answer (FALSE likewise).
    BOOL StartNetTacticBattle();
    // Both armies' battalions built again, side 0 first and slot by slot,
    // from no captain taken (every mark is cleared first): the same on both
    // games, and in a demo's playback, whatever each built before.
    void RebuildNetBattleDivisions();
    BOOL EnterNetBattle();
    // The host's Back on the deployment screen: both games return to the
    // roster once the joiner has acknowledged.
    void LeaveNetDeployment();
    int32_t PeerLastTick = -1;       // the highest tick taken from the peer
    int32_t NetRetries = 0;          // resends since the peer last answered
    BYTE NetBattleEnd = 0;           // 1 the host waits for the joiner's end, 2 the joiner for its answer
    DWORD NetBattleEndTime = 0;      // when the end began (ms)
    uint32_t NetSeed = 0;            // the seed of the next mode
    int32_t NetNextMode = -1;        // a mode the battle's messages asked for
    BYTE OutOfSyncAnswered = 0;      // asked about the peer's message (once a run)
    BYTE WaitingForGenerals = 0;
    // The deployment's waits for the other game (its generals, the host's
    // call into the battle) end on Escape: this game stays on the
    // deployment and the other is told (LeaveDeployWait). Until it has
    // answered every such leaving, whatever it sent toward those starts is
    // thrown away (`DeployWaitLeftOwed` counts the answers owed);
    // `DeployPeerLeft` ends our own wait when the other left its first.
    // Once the host's call into the battle (or its Back) is out, Escape no
    // longer withdraws it: the joiner's answer settles where both go.
    void LeaveDeployWait();
    void OnPeerDeployWaitLeft(bool answer);
    int32_t DeployWaitLeftOwed = 0;
    BYTE DeployPeerLeft = 0;
    BYTE InDeployWait = 0;
    DWORD NetBattleEndTimeout = 15000;     // the longest wait for the peer at the end (ms)
    // Told when this game's battle ends against a peer, before anything of
    // it is freed (the test control channel notes the battle's last state).
    std::function<void()> NetBattleEndWatch;
    CBucketGrid* LobbyHitGrid = nullptr;
    CIcon* HostIcon = nullptr;
    CIcon* JoinIcon = nullptr;
    BYTE HostLatched = 0, JoinLatched = 0;
    CString LobbyName, LobbyStatus, MessageLine;
    int32_t MarqueeOffset = 0;
    CRect PlayerEntryDrawn;  // where the player's entry last wrote, to be cleared with its area
    int32_t ListScroll = 0;
    int32_t VisibleRows = 0;
    BYTE IsHost = 1;
    BYTE RoleChosen = 0;
    BYTE ChosenSession[16] = {};  // instance id of the chosen battle, all zero = none
    BYTE LobbyJoining = 0;         // the joiner's OK is waiting for the host's answer
    BYTE JoinOnStart = 0;          // "-join": the battle found at the address is joined once, unasked
    int32_t LobbyJoinClan = -1;    // the clan and name of the host being joined
    CString LobbyJoinHost;
    int32_t SideClan[2] = {-1, -1};
    CString OpponentName;
    CRect ListRect, StatusRect;
    CIcon* ScoreIcon = nullptr;
    BYTE WaitingForAck = 0;      // a mode switch sent, its acknowledgement awaited
    BYTE WaitingForTick = 0;
    double ResendTimeout = 1.0;
    int32_t PendingNetMode = -1;  // a mode the peer asked for, taken at the top of the loop
    CString MarqueeSeen;
    DWORD MarqueeStamp = 0;
    DWORD MarqueeClock = 0;
    int32_t MarqueeHold = 0;
    BYTE LobbyFirstPass = 1;

    // ---- Two-player play outside the lockstep (net/NetDispatch.cpp,
    // net/LobbyRoster.cpp, net/GhostCursors.cpp, net/NetKeys.cpp)
    // Runs the roster dialog over the lobby, offering `newPlayerName` to
    // the first new player; TRUE on OK (the roster and profile then hold
    // the choice). FALSE when its background cannot be read.
    BOOL RunPlayerRosterDialog(const CString& newPlayerName);
    // Empties the session's queue and acts on every message; each is
    // checked first, and a mode the peer asks for is taken only along the
    // two-player road (IsNetModeStep) and only at the top of the loop.
    int ProcessNetMessages();
    // Whether the peer may move this view from mode `current` to
    // `requested`; `fromHost` says the host sent the request.
    static bool IsNetModeStep(int32_t current, int32_t requested, bool fromHost);
    // The confirmation forms: the peer names the mode this view is about
    // to leave for (a seed and a clock, no change of mode).
    static bool IsNetModeConfirmation(int32_t current, int32_t requested);
    // Whether a message of `type` has a place in `mode` when the peer (the
    // host when `fromHost`) sends it: a tick only from the host in the
    // battle, a battle choice only from the host on the battle menu, files
    // only on the roster, a pause only in the battle, a divergence only
    // from the deployment to the results. Everything else is dropped.
    static bool IsNetMessageInPlace(uint32_t type, int32_t mode, bool fromHost);
    // The mode the peer asked for, at the top of the loop, when this game
    // is still in the mode the request came in.
    void TakePendingNetMode();
    // No mode the peer asked for is owed any more.
    void ForgetPendingNetMode();
    // Tells the peer the battles parted (once a battle) and asks the
    // player whether to go on (once a run).
    void ShowOutOfSync(const char* text);
    // The first half of that: the battle marked parted, its line in the
    // log and the word to the peer, each once a battle; no question.
    void NoteOutOfSync(const char* text);
    // This battle has parted from the peer's (our finding or the peer's
    // word): the log says so once, in the player's words, and the battle
    // settles nothing and shows no victory, on either side alike.
    void MarkBattleDiverged();
    BYTE BattleDiverged = 0;
    static constexpr const char* kOutOfSyncNotice =
        "The two games are out of sync: this battle will not count";
    static constexpr const char* kOutOfSyncEnded =
        "The battle has ended: the two games were out of sync.";
    // "out of sync ...": on No the session goes and the main menu follows.
    void AskAboutOutOfSync(const char* text);
    // The peer's "out of sync": asked once a run, apart from our own
    // finding's question.
    void AskAboutPeerOutOfSync(const char* text);
    // What the file transfer does with a checked offer (size, plain name).
    std::function<void(uint32_t, const CString&)> NetFileOfferHandler;
    // The button this side's player has pressed on a shared screen.
    int32_t LocalSelection = -1;
    // What the lockstep does with a checked tick or receipt (the whole
    // message, its size); without one they are dropped.
    std::function<void(const BYTE*, DWORD)> NetTickHandler;
    // The peer's pause: the popup stays while NetPauseOpen is 1.
    void OnPeerPause();
    // The peer said it leaves: the message, the session closed, the lobby
    // next at the top of the loop.
    void OnPeerLeft();
    // In the lobby, the status line says why the session ended while the
    // box that says it is up.
    void SayLobbyLoss(const char* text);
    // The local pause when connected: the peer is told before and after.
    void SendNetPause(bool start);
    // Sends the pointer to the peer (every CursorSendDivisor-th call on
    // which it moved).
    void SendCursorPosition();
    // The peer's ghost cursors on the battle menu.
    void InitGhostCursors();
    void UpdateGhostCursors();
    CPoint InterpolateCursorPath(const int32_t x[3], const int32_t y[3], double t, BYTE recompute);
    // A received cursor point, clamped to the screen and rescaled between
    // the layouts, joins the curve.
    void OnPeerCursor(int32_t x, int32_t y, bool wide);
    // Chat (T), the network statistics (F2); TRUE when the key was theirs.
    bool OnNetTypedKey(int character);
    // Where the chat's line is typed on this screen: the row it owns, the
    // text's left end and how many of its letters show (0: all).
    struct CChatEntryPlace {
        CRect span;
        int x;
        int columns;
    };
    CChatEntryPlace ChatEntryPlace();
    // The chat line is open while the game runs on (its waits for the
    // other game too): keys go to it, Enter sends it (EndChatLine(true)).
    // A mode change carries it, as typed, to the next screen
    // (CarryChatLine); a lost session closes it unsent.
    void OpenChatLine(const CString* typed);
    void EndChatLine(bool send);
    void CarryChatLine();
    CRect ChatLineSpan;  // the width the open line's row is redrawn over
    // Whether T would open a chat line on this screen now.
    bool CanOpenChat() const;
    bool OnNetFunctionKey(UINT key);
    // The link's statistics off the battle: each block shown on its plate,
    // in small letters, in the screen's room for them (`StatisticsRoom`),
    // the first at its top and the second under it. A few times a second
    // is enough, unless the figures changed.
    void DrawNetStatistics();
    // Where the blocks stand off the battle, from the room's top left: in
    // each screen's room clear of its figures, portraits, slots, buttons,
    // headings and texts, inside its frame. Where the screen leaves it open
    // that is their own place (`StatisticsPlace`); on the results left of
    // the division table and under the row's figures; on the deployment in
    // the open ground right of the formation's card; on the roster between
    // the armies' and the recruits' wells, or on the battle's picture where
    // that strip is too low; on the battle map under the islands' chart; in
    // the lobby their own place short of Host's niche.
    CRect StatisticsRoom();
    CRect StatisticsPlace() const;
    CRect ResultsStatisticsRoom();
    CRect DeploymentStatisticsRoom() const;
    CRect RosterStatisticsRoom();
    CRect BattleMapStatisticsRoom() const;
    CRect LobbyStatisticsRoom() const;
    // The height both blocks take, one over the other.
    int StatisticsBlocksHeight();
    // What the blocks covered when last drawn, on which screen, their texts
    // and when; hiding them puts back what the screen shows there.
    CRect StatisticsShown{0, 0, 0, 0};
    int StatisticsShownMode = -1;
    std::string StatisticsShownText;
    DWORD StatisticsShownAt = 0;
    // Each block's plate, and the back buffer's bytes at its corners once
    // drawn: the screen drawn again under them since changes these, and
    // the blocks are drawn again at once.
    std::vector<CRect> StatisticsPlates;
    uint64_t StatisticsShownMark = 0;
    uint64_t StatisticsMark() const;
    void EraseNetStatistics();
    // The host's choice on the battle menu reaches the peer: the battle,
    // then the mode with its seed. FALSE when the session went meanwhile.
    BOOL SendBattleChoice(int32_t battle);
    // The host sends a control message (a mode with its label and seed)
    // and waits for its acknowledgement; FALSE when the session or the
    // mode went meanwhile, or when no answer came within `timeoutMs` (0:
    // NetAnswerTimeoutMs), which closes the game against the peer with a
    // message. `waiting`, when given, is shown while it waits.
    BOOL SendNetAndWait(const BYTE* bytes, DWORD size, DWORD timeoutMs = 0, const char* waiting = nullptr);
    // The wait of SendNetAndWait alone, while WaitingForAck is set.
    BOOL WaitForPeerAnswer(DWORD timeoutMs, const char* waiting);
    // A peer that did not answer within `timeoutMs`: the game against it is
    // closed, the player told, and the lobby taken at the top of the loop.
    void GiveUpSilentPeer(DWORD timeoutMs);
    // How long a wait for the other game's own answer lasts, and how long
    // one player waits for the other to leave the results.
    DWORD NetAnswerTimeoutMs = 20000;
    DWORD ResultsWaitTimeoutMs = 180000;
    // The host left the results for the battle menu before our player did.
    BYTE PeerLeftResults = 0;
    // The results' OK against a peer: both games go to the battle menu
    // together.
    void LeaveResultsTogether();
    BOOL SendNetModeAndWait(int32_t mode, const char* label, uint32_t seed);
    // The battle menu's part: ghosts, the joiner's banner (channel 3).
    void StepNetBattleMenu(int channel);
    void DrawWaitingBanner(const char* text);
    // The text of the waiting sign up now; empty when none.
    CString WaitingBannerText;
    // The plate the waiting sign was last drawn on.
    CRect WaitingBannerRect{0, 0, 0, 0};
    // ---- Notices outside the battle (shell/Notices.cpp): the waiting sign
    // and the message log stand in the screen's notice area, inside its gold
    // frame and clear of the frames its pictures draw near the bottom.
    CRect NoticeArea() const;
    // How far in from the window's edge the screen's gold frame ends, with
    // a gap: what is written near the edge starts there.
    int ScreenFrameInset() const;
    // `room` with its right edge short of the buttons that reach into its
    // lowest `height` pixels.
    CRect ClearOfButtons(CRect room, int height);
    // Draws `text` whole on a plate at the bottom left of the notice area
    // (clear of the buttons), in the screen's letters on one line or two,
    // else in the small letters; returns the plate. The screen's letters
    // are in use afterwards.
    CRect DrawNotice(const char* text);
    // The plate with `lines` in the letters in use, its bottom-left corner
    // at (left, bottom); a line whose mark in `spelled` is set is drawn in
    // the letters' mixed-case twin.
    CRect DrawNoticePlate(const std::vector<std::string>& lines, int left, int bottom,
                          const std::vector<char>& spelled = {});
    // The mixed-case twin of the letters in use; null when it cannot be
    // loaded (reported once).
    CPhasedSprite* MixedCaseLetters();
    // The plate's margin beside its letters and above and below them (the
    // letters' cells hold a margin of their own).
    static constexpr int kNoticePad = 3, kNoticeRise = 1;
    // The lines of the plate last drawn.
    std::vector<std::string> NoticeLinesDrawn;
    // `lines` broken at blanks into lines of at most `perLine` letters; a
    // word longer than a line is cut where the line ends.
    static std::vector<std::string> WrapNoticeLines(const std::vector<std::string>& lines, size_t perLine);
    // The same, each line's mark in `marks` (none when shorter) going to
    // every line it is broken into, in `outMarks`.
    static std::vector<std::string> WrapNoticeLines(const std::vector<std::string>& lines, size_t perLine,
                                                    const std::vector<char>& marks, std::vector<char>& outMarks);
    // Where the message log stands off the battle field: the notice area,
    // beside the waiting sign's strip where the screen has room there.
    CRect LogArea();
    // Draws the log's `lines` (the lowest last) on a plate at the bottom
    // left of the log's area, above the waiting sign and any button it would
    // cover, in the screen's letters or, when the area is too low for them,
    // the small ones; returns the plate.
    CRect DrawLogNotice(const std::vector<std::string>& lines, const std::vector<char>& spelled = {});
    // What the message log covered when last drawn.
    const CRect& GetLogArea() const { return m_lastLogArea; }
    // The joiner of a session: it follows the host's choices.
    bool IsMenuClient() const;
    int32_t PendingNetSeedMode = -1;  // the mode PendingNetMode was asked from
    uint32_t PendingNetSeed = 0;
    uint32_t BattleSeed = 0;
    DWORD BattleStartTime = 0;        // the host's calendar seconds of a confirmation
    BYTE FileTransferWanted = 0;
    // The joiner's roster: set while the host's switch into the deployment
    // has not come since the roster opened or the last exchange failed;
    // only that switch clears it (a file transfer never does).
    BYTE HostSwitchWanted = 0;
    BYTE TacticExchange = 0;
    BYTE PausedByPeer = 0;
    DWORD NetPauseOpen = 0;
    // The other player's pause still holds after its popup was clicked
    // away here: our battle stands still, and a line on the field says so.
    BYTE PeerHoldsPause = 0;
    static constexpr const char* kPeerPauseNotice = "The other player has paused the battle";
    void SetPeerHoldsPause(bool held);
    BYTE OutOfSyncAsked = 0, OutOfSyncSent = 0;
    int32_t ProbeCount = 0;
    DWORD FirstProbeTime = 0;
    int32_t LinkRate = 0;
    CPtrQueue<NetQueuedMessage> ReceivedBlocks;  // file chunks and selections, for their readers
    int32_t RemoteSelection = -1;
    CPoint PointerPos{-1, -1}, LastSentPointer{-1, -1};
    int32_t CursorSendDivisor = 3;
    int32_t CursorSendCalls = 0;
    CIcon* GhostIcon[2] = {nullptr, nullptr};
    CRect GhostRect[2];
    CPoint GhostPos{0, 0};
    int32_t PeerX[3] = {-1, -1, -1}, PeerY[3] = {-1, -1, -1};
    int32_t PeerCursorMessages = 0;
    double GhostT = 1.0, GhostStep = 0.01;
    BYTE GhostRecompute = 0;
    BYTE PeerCursorVisible = 0;
    BYTE WaitingBannerShown = 0;

    // ---- Demos: recording (net/DemoRecorder.cpp), playback and the list
    // (net/DemoPlayback.cpp), the selection popup (ui/DemoSelectDlg.cpp)
    // Opens the next free demo file of the player's demo folder and writes
    // its head; nothing when already recording or when no file can be made.
    void StartDemoRecording();
    // Copies the scenario file into the demo right after its description;
    // FALSE when it could not be copied whole.
    BOOL RecordDemoScenario(const char* scenarioPath);
    // After the armies' exchange, while recording: the scenario of the
    // newest exchanged file; the recording stops when it cannot be copied.
    void RecordExchangedScenario();
    // Both armies as they start, then the clock and the map.
    void RecordDemoArmies();
    void RecordDemoOrder(int divisionNumber, const CObjective& order, int side, uint32_t tick, BYTE flagA,
                         BYTE flagB, BYTE flagC, BYTE flagD);
    void RecordDemoChat(const char* text);
    // The centre of the visible field, after a scroll.
    void RecordDemoCamera();
    // Writes the end and closes the file; a file that never got its armies
    // is deleted. Unless the view is closing or on the results screen the
    // log says "Recording cancelled" (no demo left) or "Recording stopped"
    // (the battle so far kept as a demo).
    void StopDemoRecording();
    // Rebuilds the recorded battle and enters the battle mode. FALSE, with
    // the mode unchanged, for a file that cannot be played: one box says
    // "ERROR: ..." naming the file and why (for a damaged file in the demo
    // list's words; for a battle that does not load, with what its loader
    // says under it).
    BOOL PlayDemo(const char* path);
    // Queues every order record of `demo` on the battle's order lists, in
    // file order, each for its tick; the number skipped because the army
    // of its side has no such division.
    int QueueDemoOrders(const CDemoFile& demo);
    // A demo of the list that is not damaged nor in `passOver`, picked from
    // an uncounted stream; empty when none.
    void PickRandomDemo(CString& result, const std::vector<CString>& passOver = {});
    // Plays a demo picked at random; one that is refused is told in the log
    // over the one that plays (no box stands in the way), and another is
    // picked. FALSE, said in one box, when none is left to play.
    BOOL PlayRandomDemo();
    // The player's demo folder (written, listed, deleted) and the kit's.
    CString GetDemoFolder() const;
    CString GetKitDemoFolder() const;
    // The main menu's Demo: the selection popup; the chosen demo's file
    // (in DemoName), an empty name after Random (RandomDemo set: the caller
    // plays one at random), or null. The caller keeps the main menu's
    // buttons away (CMainMenuButtonsAway) over it and over what is said of
    // the choice.
    const char* DoDemoSelectPopup();
    // The playback's share of the battle step: due chat lines and camera
    // points, then its end.
    void StepDemoPlayback();
    // Playback stopped (by its end, a beaten side, "~" or Esc): the battle
    // let go and the main menu, or, in the loop, the next demo.
    void LeaveDemoPlayback(BOOL next);
    // The played-back battle is over: left at once, or, while one of its
    // popups is up, once the popup has closed (DemoOver meanwhile).
    void EndDemoPlayback();
    BYTE DemoOver = 0;
    // Whether the battle makes the draws of a battle over the network: when
    // connected, and when playing a demo recorded so.
    BOOL MakesConnectedDraws() const;
    struct CDemoChatRecord {
        uint32_t tick = 0;
        CString text;
    };
    struct CDemoCameraRecord {
        uint32_t tick = 0;
        int32_t x = 0, y = 0;
    };
    std::FILE* DemoStream = nullptr;
    CString DemoPath;
    long DemoMark = -1;   // the stream position after the description line
    BYTE NoRecords = 0;   // the armies not yet written
    int DemoWriteError = 0;  // the system's error of a failed demo write; 0 none
    BYTE ClosingView = 0;
    int32_t DemoEndTick = -1;
    BYTE EndRecordFlag = 0;
    BYTE DemoConnected = 0;
    BYTE DemoLoop = 0;
    BYTE RandomDemo = 0;
    BYTE PlaybackBattle = 0;  // the battle mode holds a demo's battle
    BYTE CameraFollow = 1;
    DWORD CameraRelease = 0;
    CString DemoName;  // the popup's chosen file
    CLinkList<CDemoChatRecord> DemoChats{true};
    CLinkList<CDemoCameraRecord> DemoCameras{true};
    std::unique_ptr<IDemoOrderSink> m_pDemoSinkLink;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT ch, UINT repeat, UINT flags) override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

private:
    void SetTimerInterval(int channel, int interval);
    // The background B, or "1024" + B on a screen up to 1024 wide, from the
    // pictures folder; `extension` is added as given.
    CString BackgroundName(const char* base, const char* extension = ".giz") const;
    BOOL LoadScreenBackground(const char* base, const char* extension = ".giz");
    void EnableFrameAndView();
    // The credits text and version on the credits screens.
    void DrawCredits();
    // The text-entry side of a typed key; TRUE when the entry took it.
    bool OnTextEntryKey(int character);
    void DrawTextEntry();
    // Mode 0's movie.
    void PlayLogoMovie();
    // The files that failed to load this run, by path.
    // The files that failed to load this run, by path, with what the
    // file was then (absent, or its size and time of writing).
    std::map<std::string, std::string> m_failedFiles;
    // Opens the sound device and applies the document's levels and switches.
    void StartSound();
    // Plays sound `id` at the document's sound volume, centred.
    void PlayModeSound(int id);

    CLinkList<CLogEntry> m_messages{true};
    CPhasedSprite* m_pLetterSet = nullptr;  // owned
    CString m_letterSetName;                // the picture m_pLetterSet was loaded from
    std::unique_ptr<CPhasedSprite> m_pMixedCaseSet;  // the twin of the set named m_mixedCaseName
    CString m_mixedCaseName;
    CRect m_lastLogArea{0, 0, 1, 1};  // what the log covered when last drawn
    std::unique_ptr<CTacticState> m_pTactic;
    // Deployment helpers (ui/TacticScreen.cpp).
    void ReleaseTacticSlot(int slot);
    void DropTacticIcon(CPoint point);
    // A general dropped back on his own slot: the slot is selected again,
    // or shown in the ordinary look when it was selected before the drag.
    void ReselectTacticSlot(int slot);
    // A click on the formation picture lays the army out in the next (or
    // previous) formation; false when the point misses the picture.
    bool CycleTacticFormation(CPoint point, BOOL forward);
    void StartTacticBattle();
    // Turns the gallery a page back (step -1) or on (+1) from page bar `bar`,
    // drawn pressed until the buttons come up again.
    void TurnGeneralPage(int bar, int step);
    void CountPlaced(CPoint home);
    void CountRemoved(CPoint home, int general);
    void ShowTacticLines();
    void LoadTacticLines();
    // The men of the deployment preview, sprites 9, 21, 40 and 41.
    BOOL LoadWorldDots();
};

// While a dialog opened over the main menu is open, the menu's buttons are
// off the screen: the dialog stands over their column, and a button left
// showing under its lower edge would read as a part of it. They come back
// when the dialog has closed on the menu.
class CMainMenuButtonsAway {
public:
    explicit CMainMenuButtonsAway(COrvaneView& view) : m_view(view), m_away(view.GameMode == MODE_MAIN_MENU) {
        if (m_away) m_view.ShowMainMenuButtons(FALSE);
    }
    ~CMainMenuButtonsAway() {
        if (m_away && m_view.GameMode == MODE_MAIN_MENU) m_view.ShowMainMenuButtons(TRUE);
    }
    CMainMenuButtonsAway(const CMainMenuButtonsAway&) = delete;
    CMainMenuButtonsAway& operator=(const CMainMenuButtonsAway&) = delete;

private:
    COrvaneView& m_view;
    bool m_away;
};
