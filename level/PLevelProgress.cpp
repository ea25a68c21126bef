// Progress along "c_path" in line records: the ring of path lines in driving
// order, each car's nearest line, lines advanced, laps, the finishing order,
// the lap messages, the lap times and the total level time.
//
// Moves are counted the short way round the ring, so a full lap is as many
// lines as the ring holds. A move of kJumpLines or more either way is a jump
// (the nearest line switching to a far part of the track, a car put
// elsewhere): it counts nothing and the new line becomes the last line. A lap
// needs the ring less a tolerance and at least half the ring, so small rings
// and cars starting near the start line never count a lap at the start; the
// progress is set to 0 on the start line in the first lap only below that
// need. Opponents finish a lap at the finish line as the player does (within
// reach of it), not anywhere on the start line, so places are decided at one
// line for every car.

#include "level/PLevel.h"

#include "career/PGameState.h"
#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "level/LevelObjectNames.h"
#include "level/PLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{

constexpr float kNoLineDistance = 100000.0f;
constexpr std::int32_t kJumpLines = 15;
constexpr std::int32_t kPlayerLapTolerance = 20;
constexpr std::int32_t kOpponentLapTolerance = 50;
constexpr std::int32_t kEarlyStartLines = 70;
constexpr float kFinishLineReach = 2.0f;
constexpr std::int32_t kPlayerId = 10;

// The index of the line whose centre is nearest to the point in xy (the last
// among equals); -1 when no centre lies within the search distance.
std::int32_t NearestLine(const std::vector<CPLine*>& lines, const D3DXVECTOR3& point)
{
    float best = kNoLineDistance;
    std::int32_t nearest = -1;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const float distance = lines[i]->SquaredCentreDistance(point);
        if (distance <= best)
        {
            best = distance;
            nearest = static_cast<std::int32_t>(i);
        }
    }
    return nearest;
}

// Lines advanced from `from` to `to` (both on the ring of `count` lines) the
// short way round; 0 for a jump.
std::int32_t LinesAdvanced(std::int32_t from, std::int32_t to, std::int32_t count)
{
    std::int32_t step = (to - from) % count;
    if (step > count / 2)
        step -= count;
    else if (step < -(count / 2))
        step += count;
    return std::abs(step) >= kJumpLines ? 0 : step;
}

// Lines a car must have advanced in its lap before the start line ends it.
std::int32_t LapThreshold(std::int32_t count, std::int32_t tolerance)
{
    return std::max({count - tolerance, (count + 1) / 2, 1});
}

std::int32_t Clamped(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t NextLap(std::int32_t lap)
{
    return Clamped(static_cast<std::int64_t>(lap) + 1);
}

// True when the car is within reach of the finish line through the start
// point across the track (the height does not count). Without a start
// direction there is no finish line and the start line alone decides.
bool AtFinishLine(const D3DXVECTOR3& car, const D3DXVECTOR3& startPoint,
                  const D3DXVECTOR3& startDirection)
{
    const float length = std::hypot(startDirection.x, startDirection.y);
    if (!(length > 0.0f) || !std::isfinite(length))
        return true;
    const float dx = startPoint.x - car.x;
    const float dy = startPoint.y - car.y;
    const float distance = std::fabs(dx * startDirection.y - dy * startDirection.x) / length;
    return distance <= kFinishLineReach;
}

std::string ProgressKey(const CPVehicle& car, std::size_t index)
{
    return car.GetCarName() + std::to_string(index);
}

struct TrackedCar
{
    std::size_t index = 0;
    const CPVehicle* car = nullptr;
};

// The opponents whose progress is kept, one slot each in order: the first
// five cars of the opponents vector that are neither traffic nor the
// player's own car.
std::vector<TrackedCar> TrackedOpponents(const std::vector<CPRefPtrT<CPVehicle>>& opponents,
                                         const CPVehicle* playerCar)
{
    std::vector<TrackedCar> tracked;
    for (std::size_t i = 0;
         i < opponents.size() && tracked.size() < CPProgressRecords::kTrackedOpponents; ++i)
    {
        const CPVehicle* car = opponents[i].Get();
        if (car == nullptr || car == playerCar ||
            (car->GetFlags() & (CPVehicle::kTrafficCar | CPVehicle::kPlayerOwnCar)) != 0)
            continue;
        tracked.push_back({i, car});
    }
    return tracked;
}

// The ring from the spline's first line along the previous links (the next
// links when reversed); empty when the spline has no completed line.
std::vector<CPLine*> RingOf(const CPSpline* spline, bool reversed)
{
    std::vector<CPLine*> lines;
    CPLine* first = spline != nullptr ? spline->GetFirstLine() : nullptr;
    const auto step = [reversed](const CPLine* line)
    { return reversed ? line->next : line->previous; };
    if (first == nullptr || step(first) == nullptr)
        return lines;
    const std::size_t limit = spline->GetLineRecordCount();
    for (CPLine* line = first; line != nullptr && lines.size() < limit; line = step(line))
    {
        lines.push_back(line);
        if (step(line) == first)
            break;
    }
    return lines;
}

void ShowMessage(const char* text)
{
    if (g_CommandDispatcher != nullptr)
        g_CommandDispatcher->SendByName("game_interface", "show_message", text);
}

} // namespace

std::string CPLevel::GetProgressKey(std::size_t index) const
{
    if (index >= m_opponents.size() || !m_opponents[index].IsSet())
        return {};
    return ProgressKey(*m_opponents[index], index);
}

std::string CPLevel::GetPanelModel(const std::string& key) const
{
    const bool isIndex =
        !key.empty() && key.size() <= 2 &&
        std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!isIndex)
        return key;
    const auto index = static_cast<std::size_t>(std::stoi(key));
    if (index >= m_opponents.size() || !m_opponents[index].IsSet())
        return key;
    return LevelObjectKind(m_opponents[index]->GetCarName());
}

void CPLevel::InitRaceProgress()
{
    m_progress.pathLines = RingOf(m_paths[kPath].get(), m_race.reversed);
    const CPVehicle* target = GetCameraTarget();
    m_progress.playerLastLine =
        target != nullptr ? NearestLine(m_progress.pathLines, target->GetPosition()) : -1;
    m_progress.startLine = NearestLine(m_progress.pathLines, m_startPoint);
    m_startDirection.z = 0.0f;
    m_progress.playerLinesThisLap = 0;
    m_progress.opponentLastLine.fill(-1);
    m_progress.opponentLinesThisLap.fill(0);
    std::size_t slot = 0;
    for (const TrackedCar& tracked : TrackedOpponents(m_opponents, m_playerCar.Get()))
        m_progress.opponentLastLine[slot++] =
            NearestLine(m_progress.pathLines, tracked.car->GetPosition());
}

void CPLevel::UpdateProgress()
{
    if (m_progress.pathLines.empty() || g_GameState == nullptr)
        return;
    const auto count = static_cast<std::int32_t>(m_progress.pathLines.size());
    UpdatePlayerProgress(count);
    UpdateOpponentProgress(count);
}

void CPLevel::UpdatePlayerProgress(std::int32_t lineCount)
{
    const CPVehicle* car = GetCameraTarget();
    if (car == nullptr)
        return;
    const std::int32_t line = NearestLine(m_progress.pathLines, car->GetPosition());
    if (line < 0)
        return;
    if (line != m_progress.playerLastLine)
    {
        if (m_progress.playerLastLine >= 0 && m_progress.playerLastLine < lineCount)
        {
            const std::int32_t step = LinesAdvanced(m_progress.playerLastLine, line, lineCount);
            m_progress.playerLinesThisLap =
                Clamped(std::int64_t{m_progress.playerLinesThisLap} + step);
            g_GameState->SetPlayerProgress(
                Clamped(std::int64_t{g_GameState->GetPlayerProgress()} + step));
        }
        m_progress.playerLastLine = line;
    }
    if (line != m_progress.startLine)
        return;
    const std::int32_t threshold = LapThreshold(lineCount, kPlayerLapTolerance);
    if (m_progress.playerLinesThisLap >= threshold &&
        AtFinishLine(car->GetPosition(), m_startPoint, m_startDirection))
        CompletePlayerLap(lineCount);
    if (m_progress.playerLinesThisLap < std::min(kEarlyStartLines, threshold) &&
        g_GameState->GetCurrentLap() == 1)
        g_GameState->SetPlayerProgress(0);
}

void CPLevel::CompletePlayerLap(std::int32_t lineCount)
{
    CPGameState& state = *g_GameState;
    state.SetCurrentLapTime(state.GetCurrentLapTime());
    state.SetCurrentLap(NextLap(state.GetCurrentLap()));
    state.SetCurrentLapTime(0.0f);
    const std::int32_t lap = state.GetCurrentLap();
    m_progress.playerLinesThisLap = 0;
    state.SetPlayerProgress(Clamped(std::int64_t{lineCount} * (std::int64_t{lap} - 1)));
    const std::int32_t laps = state.GetLapCount();
    if (laps < lap)
        EnterFinisher(kPlayerId);
    else if (laps == lap)
        ShowMessage("posledniy_krug!");
    else
        ShowMessage("krug_proiden!");
}

void CPLevel::UpdateOpponentProgress(std::int32_t lineCount)
{
    std::size_t slot = 0;
    for (const TrackedCar& tracked : TrackedOpponents(m_opponents, m_playerCar.Get()))
        UpdateOpponent(slot++, tracked.index, *tracked.car, lineCount);
}

void CPLevel::UpdateOpponent(std::size_t slot, std::size_t index, const CPVehicle& car,
                             std::int32_t lineCount)
{
    const std::int32_t line = NearestLine(m_progress.pathLines, car.GetPosition());
    if (line < 0)
        return;
    const std::string key = ProgressKey(car, index);
    std::int32_t& lastLine = m_progress.opponentLastLine[slot];
    std::int32_t& linesThisLap = m_progress.opponentLinesThisLap[slot];
    if (line != lastLine)
    {
        PRaceProgress& record = g_GameState->RaceProgressOf(key);
        if (lastLine >= 0 && lastLine < lineCount)
        {
            const std::int32_t step = LinesAdvanced(lastLine, line, lineCount);
            record.progress = Clamped(std::int64_t{record.progress} + step);
            linesThisLap = Clamped(std::int64_t{linesThisLap} + step);
        }
        lastLine = line;
    }
    if (line != m_progress.startLine)
        return;
    const std::int32_t threshold = LapThreshold(lineCount, kOpponentLapTolerance);
    auto& records = g_GameState->RaceProgress();
    if (linesThisLap >= threshold &&
        AtFinishLine(car.GetPosition(), m_startPoint, m_startDirection))
    {
        if (const auto found = records.find(key); found != records.end())
        {
            PRaceProgress& record = found->second;
            const std::int32_t lapBefore = record.lap;
            record.lap = NextLap(lapBefore);
            record.progress = Clamped(std::int64_t{lineCount} * lapBefore);
            if (g_GameState->GetLapCount() < record.lap)
                EnterFinisher(static_cast<std::int32_t>(index));
        }
        linesThisLap = 0;
    }
    PRaceProgress& record = records[key];
    if (record.lap == 1 && record.progress < std::min(kEarlyStartLines, threshold))
        record.progress = 0;
}

void CPLevel::EnterFinisher(std::int32_t id)
{
    m_progress.EnterFinisher(id);
}

// The frame's time goes to the lap it was driven in, the lap a car completes
// in this frame included, before the progress may end that lap.
void CPLevel::UpdateRaceTimes(float dt)
{
    if (m_race.running && g_GameState != nullptr)
    {
        g_GameState->AddCurrentLapTime(dt);
        g_GameState->AddLevelTime(dt);
    }
    UpdateProgress();
}
