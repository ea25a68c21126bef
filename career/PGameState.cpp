/*
 * Holds the state of a career and its current race: car setups, mission data, lap times, level
 * records and score lists. The load methods read a file and pass its contents to the separate
 * parsers, storing what those return. StartNewProfile resets progress and level records,
 * ClearRaceData resets what belongs to one race, and the score lists outlast both.
 */
#include "career/PGameState.h"

#include "career/GameDataFiles.h"
#include "career/LevelSourcePoints.h"
#include "career/MissionFile.h"
#include "career/TopList.h"
#include "core/ConfigSettings.h"
#include "core/GameFileName.h"
#include "core/PDataFile.h"
#include "core/PDataFileWriter.h"
#include "core/PTextReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace
{

// The file's text, or nothing when it cannot be read.
std::unique_ptr<CPDataFile> LoadTextFile(const std::string& path)
{
    auto file = std::make_unique<CPDataFile>(path);
    if (FAILED(file->Load()))
        return nullptr;
    return file;
}

} // namespace

// The number of score lists is fixed here, since ReadScoreTables fills existing lists and adds
// none.
CPGameState::CPGameState() : m_scoreTables(kLevelCount)
{
    ClearRaceData();
}

bool CPGameState::IsCatalogueItem(const std::string& name) const
{
    return m_weapons.Contains(name) || m_mines.Contains(name) || m_superWeapons.Contains(name) ||
           m_bumpers.Contains(name) || m_equipment.Contains(name) || m_armor.Contains(name) ||
           m_engines.Contains(name);
}

bool CPGameState::IsOffered(const PShopItem& item) const
{
    // In easy mode the offer does not depend on progress: kEasyMissionLimit takes the place of the
    // current mission.
    const std::int32_t lastMission = m_easy ? kEasyMissionLimit : m_currentMission;
    return item.lowestMission <= lastMission;
}

const std::string& CPGameState::GetInfoText(const std::string& key) const
{
    // The result is a reference, so a missing key needs a string that outlives the call.
    static const std::string empty;
    const auto found = m_infoTexts.find(key);
    return found != m_infoTexts.end() ? found->second : empty;
}

void CPGameState::SetInfoText(const std::string& key, const std::string& text)
{
    m_infoTexts[key] = text;
}

void CPGameState::SetCarSetup(const CPCarSetup& setup)
{
    m_carSetup = setup;
}

void CPGameState::CommitCarSetup()
{
    m_committedCarSetup = m_carSetup;
}

float CPGameState::GetCarSetupPrice(const CPCarSetup& setup) const
{
    float price = m_weapons.PriceOf(setup.weapon1) + m_weapons.PriceOf(setup.weapon2) +
                  m_weapons.PriceOf(setup.weapon3);
    price += m_equipment.PriceOf(setup.equipment1) + m_equipment.PriceOf(setup.equipment2);
    price += m_armor.PriceOf(setup.armor) + m_bumpers.PriceOf(setup.bumper) +
             m_engines.PriceOf(setup.engine) + m_mines.PriceOf(setup.mine);
    // Only the super weapon is priced per charge: at 50 each, 3 charges add 150 and 0 charges add
    // nothing.
    return price +
           m_superWeapons.PriceOf(setup.superWeapon) * static_cast<float>(setup.superWeaponCount);
}

// The pointer refers into the vector and goes stale when LoadMissionInfo rebuilds the checkpoints.
const PCheckpoint* CPGameState::FindCheckpoint(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_checkpoints.size())
        return nullptr;
    return &m_checkpoints[static_cast<std::size_t>(index)];
}

PCheckpoint* CPGameState::FindCheckpoint(int index)
{
    // std::as_const selects the const overload, without which this would call itself. The const
    // can be cast away because this object is not const here.
    return const_cast<PCheckpoint*>(std::as_const(*this).FindCheckpoint(index));
}

const std::vector<PEnemySource>* CPGameState::FindEnemySources(const std::string& group) const
{
    const auto found = m_enemySources.find(group);
    return found != m_enemySources.end() ? &found->second : nullptr;
}

void CPGameState::SetProfileName(const std::string& name)
{
    // Setting the same name again keeps the progress; a different name resets it.
    if (name != m_profileName)
        StartNewProfile();
    m_profileName = name;
}

// Leaves the score, the car setups and the score lists as they are.
void CPGameState::StartNewProfile()
{
    m_saveSlot = -1;
    m_currentMission = 1;
    m_points = 0;
    for (PLevelRecord& record : m_levelRecords)
    {
        record.bestTime = 0.0f;
        record.mark = PLevelRecord::kInitialMark;
        record.carName.clear();
        record.run.clear();
    }
}

void CPGameState::AddScore(std::int32_t amount)
{
    // The 64-bit sum cannot overflow, so passing either int32 limit stops there instead of
    // wrapping round.
    const std::int64_t sum = static_cast<std::int64_t>(m_score) + amount;
    m_score = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

float CPGameState::GetDifficultyCoefficient(int number) const
{
    // A number out of range reads as 1, while SetDifficultyCoefficient ignores it.
    if (number < 1 || number > kCoefficientCount)
        return 1.0f;
    return m_coefficients[static_cast<std::size_t>(number - 1)];
}

void CPGameState::SetDifficultyCoefficient(int number, float value)
{
    if (number >= 1 && number <= kCoefficientCount)
        m_coefficients[static_cast<std::size_t>(number - 1)] = value;
}

void CPGameState::SetLapTimeLimit(float seconds)
{
    m_lapTimeLimit = seconds;
    m_lapTimeLimitCopy = seconds;
}

float CPGameState::GetLapTime(std::int32_t lap) const
{
    if (lap < 1 || static_cast<std::size_t>(lap) > m_lapTimes.size())
        return 0.0f;
    return m_lapTimes[static_cast<std::size_t>(lap - 1)];
}

// Finds the slot that the lap-time setter and adder write to, growing the list when needed and
// filling skipped laps with 0. With 3 slots and lap 5, the list grows to 5 and slot 4 is returned.
// Outside laps 1 to kMaxLapTimes the result is null and nothing is stored.
float* CPGameState::CurrentLapTimeEntry()
{
    if (m_currentLap < 1 || m_currentLap > kMaxLapTimes)
        return nullptr;
    const auto index = static_cast<std::size_t>(m_currentLap - 1);
    if (m_lapTimes.size() <= index)
        m_lapTimes.resize(index + 1, 0.0f);
    return &m_lapTimes[index];
}

void CPGameState::SetCurrentLapTime(float seconds)
{
    if (float* entry = CurrentLapTimeEntry())
        *entry = seconds;
}

void CPGameState::AddCurrentLapTime(float seconds)
{
    if (float* entry = CurrentLapTimeEntry())
        *entry += seconds;
}

std::optional<float> CPGameState::GetBestLapTime() const
{
    // A negative lap count is raised to 0 before the conversion, which would otherwise turn it
    // into a huge unsigned number.
    const std::size_t laps =
        std::min(static_cast<std::size_t>(std::max(m_lapCount, 0)), m_lapTimes.size());
    std::optional<float> best;
    for (std::size_t lap = 0; lap < laps; ++lap)
    {
        const float time = m_lapTimes[lap];
        // Unfilled laps hold 0 and would win without this test: times 0, 62.5 and 61 give 61.
        if (std::isfinite(time) && time > 0.0f && (!best || time < *best))
            best = time;
    }
    return best;
}

PRaceProgress CPGameState::FindRaceProgress(const std::string& key) const
{
    const auto found = m_raceProgress.find(key);
    return found != m_raceProgress.end() ? found->second : PRaceProgress();
}

void CPGameState::ClearRaceData()
{
    constexpr std::size_t kRaceProgressBuckets = 20;
    m_currentLap = 1;
    // Also shrinks a list that CurrentLapTimeEntry has grown, back to kLapTimeCount zeros.
    m_lapTimes.assign(PRaceProgress::kLapTimeCount, 0.0f);
    m_playerProgress = -1;
    m_panelPositions.clear();
    m_raceProgress = std::unordered_map<std::string, PRaceProgress>(kRaceProgressBuckets);
    m_bonusList.Clear();
}

const PLevelRecord* CPGameState::GetLevelRecord(int levelNumber) const
{
    if (levelNumber < 1 || levelNumber > kLevelCount)
        return nullptr;
    return &m_levelRecords[static_cast<std::size_t>(levelNumber - 1)];
}

PLevelRecord* CPGameState::GetLevelRecord(int levelNumber)
{
    return const_cast<PLevelRecord*>(std::as_const(*this).GetLevelRecord(levelNumber));
}

bool CPGameState::OfferBestLap(int levelNumber, float lapTime, const std::string& carName,
                               const std::vector<PRunSample>& run)
{
    PLevelRecord* record = GetLevelRecord(levelNumber);
    // NaN needs its own test: comparisons with it are false, so it would pass the checks below and
    // be stored as the best time.
    if (record == nullptr || !std::isfinite(lapTime) || lapTime <= 0.0f)
        return false;
    // A best time of 0 means no record yet, so the first valid time is taken. A tie keeps the
    // older record.
    if (record->bestTime > 0.0f && lapTime >= record->bestTime)
        return false;
    record->bestTime = lapTime;
    record->carName = carName;
    record->run = run;
    return true;
}

const std::vector<PScoreRecord>* CPGameState::GetScoreTable(int levelNumber) const
{
    if (levelNumber < 1 || levelNumber > GetScoreTableCount())
        return nullptr;
    return &m_scoreTables[static_cast<std::size_t>(levelNumber - 1)];
}

bool CPGameState::AddRecord(int levelNumber, const PScoreRecord& record)
{
    if (levelNumber < 1 || levelNumber > GetScoreTableCount())
        return false;
    // A result of three zeros is turned away even when the list has room.
    if (record.p == 0 && record.q == 0 && record.r == 0)
        return false;
    return AddToTopList(m_scoreTables[static_cast<std::size_t>(levelNumber - 1)], record,
                        kTopListLength);
}

void CPGameState::LoadMissionInfo(const std::string& missionName)
{
    // Emptied up front, so a refused name or a failed load leaves no checkpoints from the mission
    // before.
    m_checkpoints.clear();
    if (!IsGameFileName(missionName))
        return;
    const std::unique_ptr<CPDataFile> file =
        LoadTextFile(std::string(kMissionFolder) + "\\" + missionName);
    if (!file)
        return;
    CPTextReader reader(file->GetData(), file->GetLength());
    std::string line;
    // The "sources" line is consumed here, so the same reader carries on with the first source
    // line below. Without that line, the whole file is read as checkpoints.
    while (reader.ReadLine(line) && line != kMissionSourcesLine)
        m_checkpoints.push_back(ParseCheckpointLine(line));

    m_enemySources.clear();
    // Fetched once for all source lines. Without a level or reader the sources stay empty, but the
    // checkpoints just read are kept.
    const std::optional<SourcePointMap> points = CurrentLevelSourcePoints();
    if (!points)
        return;
    while (reader.ReadLine(line))
    {
        PSourceLine parsed = ParseSourceLine(line, *points);
        // The first line of a group creates its list, and later ones append in file order.
        m_enemySources[parsed.group].push_back(std::move(parsed.source));
    }
}

void CPGameState::LoadPlayerProfile()
{
    const std::unique_ptr<CPDataFile> file = LoadTextFile(kPlayerProfilePath);
    if (!file)
        return;
    const std::optional<CPCarSetup> setup = ReadPlayerProfile(file->GetData(), file->GetLength());
    if (!setup)
        return;
    // Reached only with a complete profile, so the working and committed setups change together or
    // not at all.
    SetCarSetup(*setup);
    CommitCarSetup();
}

void CPGameState::LoadDifficulty()
{
    // With both conditions met, the coefficients are all 1 and the file is not read.
    if (g_CamSpeed != 0 && m_easy)
    {
        m_coefficients.fill(1.0f);
        return;
    }
    const std::unique_ptr<CPDataFile> file = LoadTextFile(kDifficultyPath);
    if (!file)
        return;
    const std::optional<std::array<float, kCoefficientCount>> coefficients =
        ReadDifficultyCoefficients(file->GetData(), file->GetLength());
    // Replaced as a set: one bad line leaves all the earlier coefficients in place.
    if (coefficients)
        m_coefficients = *coefficients;
}

HRESULT CPGameState::SaveScores() const
{
    // Uses the same path and flag as LoadScores, which reads back what is written here.
    CPDataFileWriter writer(kScoresPath, true);
    WriteScoreTables(m_scoreTables, writer);
    return writer.SaveReplacing();
}

void CPGameState::LoadScores()
{
    CPDataFile file(kScoresPath, true);
    // Returning here comes before ReadScoreTables empties the lists, so a failed load keeps the
    // scores in memory.
    if (FAILED(file.Load()))
        return;
    ReadScoreTables(file, m_scoreTables, kTopListLength);
}
