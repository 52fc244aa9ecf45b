/*
 * Connects the running game with a solver that searches in the background. Ask takes a snapshot of
 * the table at rest, starts the search and stamps the answer with the position's hash and the undo
 * depth. Since the game can go on meanwhile, IsAboutNow compares that stamp with the table before
 * a move is shown or a loss is announced by the quiet check. Remember keeps the last answer for
 * the smart hint and, separately, the last winnable one, whose undo depth is the goal of Rewind.
 * OnGameSaved starts the quiet check and clears what belonged to the game before.
 */
#include "spider/SolverAssistant.h"

#include "core/Card.h"
#include "core/Deck.h"
#include "core/EngineFlags.h"
#include "events/Communicator.h"
#include "host/Dispatcher.h"
#include "host/Log.h"
#include "settings/SolverSettings.h"
#include "spider/HintType.h"
#include "spider/SpiderCardEngine.h"

#include <any>

namespace Tindra::Spider {

using Solver::Verdict;

namespace {

constexpr float SmartHintSlideSeconds = 1.0f;
constexpr int MaxRefusedUndoFrames = 300;

} // namespace

// The worker hands its callbacks to this function, which posts them to the main thread, so the
// members they change need no lock.
SolverAssistant::SolverAssistant(SpiderCardEngine& engine, Common::Communicator& hub)
    : _engine(engine), _hub(hub),
      _worker([](std::function<void()> work) { Host::MainThreadDispatcher::Post(std::move(work)); })
{
}

SolverAssistant::~SolverAssistant() = default;

// Gives a table only for a game in play with nothing moving, since a state captured in the middle
// of a move would not be a position to search. The reason for a refusal goes to error when the
// caller passed one.
std::optional<SolverTable> SolverAssistant::TableNow(std::string* error) const
{
    std::string why;
    std::optional<SolverTable> table;
    if (_engine.State() != Common::GameState::Playing)
        why = "no game is in play";
    else if (_engine.IsBusy() || _engine.HasPendingMoveWork() || Common::CardEngineFlags::IsCardAnimated)
        why = "the table is moving";
    else
        table = SolverTableOf(_engine.CaptureState(), why);
    if (!table && error)
        *error = why;
    return table;
}

// The hash alone is not enough: a card moved away and back gives the same position at undo depth
// 12 and again at 14, and Rewind counts by depth. A table in motion never matches, as TableNow
// then gives none.
bool SolverAssistant::IsAboutNow(const Answer& answer) const
{
    const std::optional<SolverTable> table = TableNow(nullptr);
    return table && Solver::Position(table->snapshot).Hash() == answer.positionHash &&
           size_t(_engine.GetMover().History().UndoSize()) == answer.undoDepth;
}

bool SolverAssistant::Ask(double seconds, Done done, std::string* error)
{
    std::optional<SolverTable> table = TableNow(error);
    if (!table)
        return false;
    // Built before the callback is made, because the capture there moves the table out of the
    // optional.
    const Solver::Position position(table->snapshot);
    Answer about;
    about.positionHash = position.Hash();
    about.undoDepth = size_t(_engine.GetMover().History().UndoSize());
    Solver::SolveBudget budget;
    budget.maxSeconds = seconds;
    // The node limit is set out of reach, so the time given by the caller is what bounds the
    // search.
    budget.maxNodes = UINT64_MAX;
    // The table travels with the callback because TableActionsOf needs the one the search started
    // from to turn its line into card ids and columns; the live table may differ by then. The
    // answer is remembered before done runs, so done can already rely on it.
    _worker.Start(position, budget,
                  [this, about, table = std::move(*table), done = std::move(done)](const Solver::SolveResult& result) {
                      Answer answer = about;
                      answer.verdict = result.verdict;
                      answer.nodes = result.nodes;
                      answer.seconds = result.seconds;
                      if (result.verdict == Verdict::Winnable)
                          answer.line = TableActionsOf(table, result.line);
                      Remember(answer);
                      if (done)
                          done(answer);
                  });
    return true;
}

void SolverAssistant::Remember(const Answer& answer)
{
    // Replaced by every answer, whereas the winnable one survives later verdicts, so a lost game
    // can still be rewound to it.
    _last = answer;
    if (answer.verdict == Verdict::Winnable)
        _lastWinnable = answer;
}

void SolverAssistant::ShowVerdict(Verdict verdict)
{
    const HintType type = verdict == Verdict::Winnable      ? HintType::StillWinnable
                          : verdict == Verdict::NotWinnable ? HintType::NotWinnable
                                                            : HintType::WinnableUnknown;
    // std::any_cast asks for the exact type that was stored, which is why the zeros are spelled as
    // int32_t.
    _hub.ShowHintText({std::any(type), std::any(int32_t(0)), std::any(int32_t(0))});
}

void SolverAssistant::AskAndShow()
{
    std::string error;
    if (!Ask(AskSeconds, [this](const Answer& answer) { ShowVerdict(answer.verdict); }, &error))
        Host::Log::Info("Still winnable? not asked: " + error);
}

std::optional<TableAction> SolverAssistant::SmartHintNow() const
{
    // The comparison with the table stands last because it captures and hashes the whole state;
    // the cheap tests spare that work when no line is known.
    if (!_last || _last->verdict != Verdict::Winnable || _last->line.empty() || !IsAboutNow(*_last))
        return std::nullopt;
    return _last->line.front();
}

void SolverAssistant::ShowMove(const TableAction& action)
{
    // A stock deal has no card to slide, so it is told in the hint line alone, before the card id
    // and column are used.
    if (action.stock) {
        _hub.ShowHintText({std::any(HintType::DealCard), std::any(int32_t(0)), std::any(int32_t(0))});
        return;
    }
    Common::Card* card = nullptr;
    for (Common::Deck* column : _engine.TableauCells())
        for (Common::Card* candidate : column->Cards())
            if (candidate->CardId() == action.cardId)
                card = candidate;
    Common::Deck* target = _engine.TableauCells()[size_t(action.column)];
    if (!card || card->IsFaceDown())
        return; // a line only ever moves face-up cards; anything else would give a hidden card away
    // On a column with cards the landing place is one card spacing on from its top card; an empty
    // column has no top card, so its own position serves.
    const Host::Vec3 landing = target->HasCards()
                                   ? target->TopCard()->GetNode().Position() + Host::Vec3{0, target->CardSpacerY(), 0}
                                   : target->Position();
    card->SimulateMovement(landing, SmartHintSlideSeconds);
    _hub.ShowHintText({std::any(HintType::SmartMove), std::any(int32_t(0)), std::any(int32_t(0))});
}

void SolverAssistant::ShowSmartHint()
{
    if (const std::optional<TableAction> move = SmartHintNow()) {
        ShowMove(*move);
        return;
    }
    std::string error;
    const bool asked = Ask(
        AskSeconds,
        [this](const Answer& answer) {
            // The line starts from the position that was asked about, so its first move is shown
            // only while the table is still that position.
            if (answer.verdict == Verdict::Winnable && !answer.line.empty() && IsAboutNow(answer))
                ShowMove(answer.line.front());
            else
                ShowVerdict(answer.verdict);
        },
        &error);
    if (!asked)
        Host::Log::Info("Smart hint not asked: " + error);
}

std::optional<int> SolverAssistant::UndosToLastWinnable() const
{
    if (!_lastWinnable)
        return std::nullopt;
    const size_t depth = size_t(_engine.GetMover().History().UndoSize());
    // Also keeps the unsigned subtraction below from wrapping. Proved winnable at depth 12 and now
    // at 15 gives 3 undos; now at 9 gives none.
    if (depth < _lastWinnable->undoDepth)
        return std::nullopt; // the history was cut (a completed run or a row with restricted undo)
    return int(depth - _lastWinnable->undoDepth);
}

bool SolverAssistant::Rewind()
{
    const std::optional<int> undos = UndosToLastWinnable();
    if (!undos || _rewinding || !TableNow(nullptr))
        return false;
    _worker.Cancel();
    // Set before the routine starts, so the saves that its undos cause find it set and start no
    // quiet checks. The depth is passed by value and stays the goal even if OnGameSaved clears the
    // winnable answer on the way.
    _rewinding = true;
    StartRoutine(RewindRoutine(_lastWinnable->undoDepth));
    return true;
}

Host::Routine SolverAssistant::RewindRoutine(size_t depth)
{
    const auto atRest = [this] {
        return !_engine.IsBusy() && !_engine.HasPendingMoveWork() && !Common::CardEngineFlags::IsCardAnimated &&
               !Common::Card::IsDragNow;
    };
    const auto undoSize = [this] { return size_t(_engine.GetMover().History().UndoSize()); };
    // The engine turns an undo down while anything still moves (a card finishing its slide, a drag); such
    // an undo is asked again on a later frame, for a few seconds at most.
    int refused = 0;
    // From size 15 to depth 12 takes three accepted undos. The limit applies to refusals in a row,
    // since an accepted undo sets the count back to 0; 300 frames are 5 seconds at 60 frames a
    // second.
    while (undoSize() > depth && refused < MaxRefusedUndoFrames) {
        co_await Host::WaitUntil(atRest);
        const size_t before = undoSize();
        _hub.Undo();
        co_await Host::NextFrame();
        // An undo counts as accepted only if the history is shorter one frame later.
        refused = undoSize() < before ? 0 : refused + 1;
    }
    co_await Host::WaitUntil(atRest);
    _rewinding = false;
    // The table must be that position again; otherwise the history held something else (say so in the log).
    if (_lastWinnable && !IsAboutNow(*_lastWinnable))
        Host::Log::Warning("Rewind did not reach the last position proved winnable");
}

void SolverAssistant::OnGameSaved()
{
    if (_engine.MovesCount().Moves() == 0) {
        // A new deal: what was known belongs to the last game.
        _lastWinnable.reset();
        _toldLost = false;
    }
    if (_rewinding || !SolverSettings::StillWinnableCheckOn())
        return;
    StartRoutine(QuietCheckRoutine());
}

Host::Routine SolverAssistant::QuietCheckRoutine()
{
    // The save runs inside the move's own routine; the position is ready to ask about once it has ended.
    co_await Host::WaitUntil([this] {
        return !_engine.IsBusy() && !_engine.HasPendingMoveWork() && !Common::CardEngineFlags::IsCardAnimated;
    });
    // Only a proved loss is shown, and once until a new deal; an unknown verdict stays silent. A
    // winnable answer shows nothing either, but Ask has remembered it, so it serves the smart hint
    // and becomes the goal of a rewind.
    Ask(QuietCheckSeconds, [this](const Answer& answer) {
        if (answer.verdict != Verdict::NotWinnable || _toldLost || !IsAboutNow(answer))
            return;
        _toldLost = true;
        ShowVerdict(Verdict::NotWinnable);
    });
}

} // namespace Tindra::Spider
