#pragma once
// The player's career, garage and race state between levels, reached through
// g_GameState: the shop catalogues and info texts, the current and committed
// car setups, money, difficulty, profile and save slot, the mission's
// checkpoints and enemy sources, the race fields the level tick advances, the
// best lap of each level and the top-seven score tables.
//
// The host creates the one instance, sets g_GameState and fills the
// catalogues, the info texts and the car-setup presets. Level numbers are
// 1-based; a number outside the tables finds nothing and changes nothing.

#include "career/PBonusList.h"
#include "career/PCarSetup.h"
#include "career/PLevelRecord.h"
#include "career/PMissionRecords.h"
#include "career/PRaceProgress.h"
#include "career/PScoreRecord.h"
#include "career/PShopCatalogue.h"
#include "career/PShopItem.h"
#include "platform/win32/Win32Types.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class CPGameState
{
public:
    static constexpr int kLevelCount = 10;
    static constexpr int kCoefficientCount = 4;
    static constexpr int kTopListLength = 7;
    // The highest mission whose items the shop offers in easy mode.
    static constexpr std::int32_t kEasyMissionLimit = 15;

    static constexpr const char* kMissionFolder = "Data\\Levels";
    static constexpr const char* kPlayerProfilePath = "DATA\\player.dat";
    static constexpr const char* kDifficultyPath = "DATA\\coeff.dat";
    static constexpr const char* kScoresPath = "Data\\scores.dat";

    CPGameState();
    virtual ~CPGameState() = default;
    CPGameState(const CPGameState&) = delete;
    CPGameState& operator=(const CPGameState&) = delete;

    // Shop catalogues, info texts and presets.
    CPShopCatalogue<PWeaponItem>& Weapons() { return m_weapons; }
    CPShopCatalogue<PMineItem>& Mines() { return m_mines; }
    CPShopCatalogue<PSuperWeaponItem>& SuperWeapons() { return m_superWeapons; }
    CPShopCatalogue<PSingleValueItem>& Bumpers() { return m_bumpers; }
    CPShopCatalogue<PSingleValueItem>& Equipment() { return m_equipment; }
    CPShopCatalogue<PSingleValueItem>& Armor() { return m_armor; }
    CPShopCatalogue<PEngineItem>& Engines() { return m_engines; }
    const CPShopCatalogue<PWeaponItem>& Weapons() const { return m_weapons; }
    const CPShopCatalogue<PMineItem>& Mines() const { return m_mines; }
    const CPShopCatalogue<PSuperWeaponItem>& SuperWeapons() const { return m_superWeapons; }
    const CPShopCatalogue<PSingleValueItem>& Bumpers() const { return m_bumpers; }
    const CPShopCatalogue<PSingleValueItem>& Equipment() const { return m_equipment; }
    const CPShopCatalogue<PSingleValueItem>& Armor() const { return m_armor; }
    const CPShopCatalogue<PEngineItem>& Engines() const { return m_engines; }
    // True when any of the seven catalogues holds an item of exactly that name.
    bool IsCatalogueItem(const std::string& name) const;
    // True when the shop offers the item in the current mission (up to
    // mission 15 in easy mode).
    bool IsOffered(const PShopItem& item) const;

    // The text under `key`; "" for a key not held (the map is not changed).
    const std::string& GetInfoText(const std::string& key) const;
    void SetInfoText(const std::string& key, const std::string& text);
    const std::unordered_map<std::string, std::string>& GetInfoTexts() const { return m_infoTexts; }

    std::vector<CPCarSetup>& CarSetupPresets() { return m_carSetupPresets; }
    const std::vector<CPCarSetup>& CarSetupPresets() const { return m_carSetupPresets; }

    // Car setups and money.
    const CPCarSetup& GetCarSetup() const { return m_carSetup; }
    void SetCarSetup(const CPCarSetup& setup);
    const CPCarSetup& GetCommittedCarSetup() const { return m_committedCarSetup; }
    CPCarSetup& GetCommittedCarSetup() { return m_committedCarSetup; }
    void CommitCarSetup();
    // The prices of the fitted parts plus the super weapon's price times its
    // count; names not in their catalogue add nothing.
    float GetCarSetupPrice(const CPCarSetup& setup) const;
    float GetMoney() const { return m_money; }
    void SetMoney(float money) { m_money = money; }
    void AddMoney(float amount) { m_money += amount; }

    // Mission data (see the mission file loader).
    const std::vector<PCheckpoint>& GetCheckpoints() const { return m_checkpoints; }
    // Checkpoint `index` (0-based), or null outside the list.
    const PCheckpoint* FindCheckpoint(int index) const;
    PCheckpoint* FindCheckpoint(int index);
    const std::map<std::string, std::vector<PEnemySource>>& GetEnemySources() const
    {
        return m_enemySources;
    }
    // The sources of a group, or null for a group the mission does not name.
    const std::vector<PEnemySource>* FindEnemySources(const std::string& group) const;

    // Profile and career.
    const std::string& GetPlayerName() const { return m_playerName; }
    void SetPlayerName(const std::string& name) { m_playerName = name; }
    const std::string& GetProfileName() const { return m_profileName; }
    // A name different from the current one starts a new career first: save
    // slot -1, mission 1, points 0 and every level record cleared (no time,
    // the initial mark, no car name and no recorded run, so no run of the
    // previous profile is saved with the new one).
    void SetProfileName(const std::string& name);
    std::int32_t GetCurrentMission() const { return m_currentMission; }
    void SetCurrentMission(std::int32_t mission) { m_currentMission = mission; }
    std::int32_t GetSaveSlot() const { return m_saveSlot; }
    void SetSaveSlot(std::int32_t slot) { m_saveSlot = slot; }
    std::int32_t GetRacesPassed() const { return m_racesPassed; }
    void SetRacesPassed(std::int32_t races) { m_racesPassed = races; }
    std::int32_t GetPoints() const { return m_points; }
    void SetPoints(std::int32_t points) { m_points = points; }
    std::int32_t GetScore() const { return m_score; }
    void SetScore(std::int32_t score) { m_score = score; }
    void AddScore(std::int32_t amount);
    std::int32_t GetPlayerType() const { return m_playerType; }
    void SetPlayerType(std::int32_t type) { m_playerType = type; }
    std::int32_t GetMana() const { return m_mana; }
    void SetMana(std::int32_t mana) { m_mana = mana; }
    std::int32_t GetAbilityCount() const { return m_abilityCount; }
    void SetAbilityCount(std::int32_t count) { m_abilityCount = count; }

    // Difficulty: the easy flag and the four coefficients (1 to 4).
    bool IsEasy() const { return m_easy; }
    void SetEasy(bool easy) { m_easy = easy; }
    // Coefficient `number` (1 to 4); 1 for any other number.
    float GetDifficultyCoefficient(int number) const;
    void SetDifficultyCoefficient(int number, float value);

    // Race rules and the race in progress.
    std::int32_t GetTransportCount() const { return m_transportCount; }
    void SetTransportCount(std::int32_t count) { m_transportCount = count; }
    std::int32_t GetLapCount() const { return m_lapCount; }
    void SetLapCount(std::int32_t laps) { m_lapCount = laps; }
    float GetLapTimeLimit() const { return m_lapTimeLimit; }
    float GetLapTimeLimitCopy() const { return m_lapTimeLimitCopy; }
    // Sets the limit and its copy.
    void SetLapTimeLimit(float seconds);
    bool IsLevelStarted() const { return m_levelStarted; }
    void SetLevelStarted(bool started) { m_levelStarted = started; }
    float GetLevelTime() const { return m_levelTime; }
    void AddLevelTime(float seconds) { m_levelTime += seconds; }
    void ResetLevelTime() { m_levelTime = 0.0f; }

    std::int32_t GetCurrentLap() const { return m_currentLap; }
    void SetCurrentLap(std::int32_t lap) { m_currentLap = lap; }
    const std::vector<float>& GetLapTimes() const { return m_lapTimes; }
    // Time of lap `lap` (1-based); 0 for a lap outside the list.
    float GetLapTime(std::int32_t lap) const;
    float GetCurrentLapTime() const { return GetLapTime(m_currentLap); }
    // Sets or adds to the current lap's entry, growing the list to the
    // current lap (at most kMaxLapTimes entries; a lap outside 1 to
    // kMaxLapTimes changes nothing).
    static constexpr std::int32_t kMaxLapTimes = 1000;
    void SetCurrentLapTime(float seconds);
    void AddCurrentLapTime(float seconds);
    // The shortest timed lap (above 0 and finite) among the race's laps 1 to
    // the lap count; nothing when no lap was timed.
    std::optional<float> GetBestLapTime() const;
    std::int32_t GetPlayerProgress() const { return m_playerProgress; }
    void SetPlayerProgress(std::int32_t progress) { m_playerProgress = progress; }
    void AddPlayerProgress(std::int32_t lines) { m_playerProgress += lines; }

    std::map<std::string, PPanelPosition>& PanelPositions() { return m_panelPositions; }
    const std::map<std::string, PPanelPosition>& PanelPositions() const { return m_panelPositions; }
    // The opponent's record, made fresh when the key has none.
    PRaceProgress& RaceProgressOf(const std::string& key) { return m_raceProgress[key]; }
    // The opponent's record, or a fresh record (not stored) when the key has none.
    PRaceProgress FindRaceProgress(const std::string& key) const;
    std::unordered_map<std::string, PRaceProgress>& RaceProgress() { return m_raceProgress; }
    const std::unordered_map<std::string, PRaceProgress>& RaceProgress() const
    {
        return m_raceProgress;
    }

    CPBonusList& GetBonusList() { return m_bonusList; }
    const CPBonusList& GetBonusList() const { return m_bonusList; }

    // Current lap 1, 20 zero lap times, player progress -1, no panel
    // positions, no opponents' progress, no bonuses.
    void ClearRaceData();

    // Best laps, one record per level 1 to kLevelCount; null outside.
    const PLevelRecord* GetLevelRecord(int levelNumber) const;
    PLevelRecord* GetLevelRecord(int levelNumber);
    // Takes a finished lap as the level's record when it beats the present
    // one (or there is none yet). A lap time that is not above 0 or not
    // finite never counts. True when the record was taken.
    bool OfferBestLap(int levelNumber, float lapTime, const std::string& carName,
                      const std::vector<PRunSample>& run);

    // Top-seven lists, one per level 1 to kLevelCount.
    int GetScoreTableCount() const { return static_cast<int>(m_scoreTables.size()); }
    // The level's list, or null outside the tables.
    const std::vector<PScoreRecord>* GetScoreTable(int levelNumber) const;
    // True when the record entered the level's list; false outside the tables
    // and for a record of no time (all three numbers 0).
    bool AddRecord(int levelNumber, const PScoreRecord& record);

    // Game-data files.
    // Reads the checkpoints and enemy sources of "Data\Levels\<name>". A name
    // that would leave the game folder reads nothing.
    void LoadMissionInfo(const std::string& missionName);
    // Reads "DATA\player.dat" into the current setup and commits it.
    void LoadPlayerProfile();
    // Reads the coefficients from "DATA\coeff.dat", or sets all four to 1
    // when the difficulty setting is on and the easy flag is set.
    void LoadDifficulty();
    // Writes the top-seven lists to "Data\scores.dat" (through a temporary
    // file, so a failed write leaves the old file as it was); S_OK or E_FAIL.
    HRESULT SaveScores() const;
    // Reads the top-seven lists back from "Data\scores.dat"; an unreadable
    // file changes nothing.
    void LoadScores();

private:
    void StartNewProfile();
    // The current lap's entry, the list grown to it; null for a lap outside 1 to kMaxLapTimes.
    float* CurrentLapTimeEntry();

    CPShopCatalogue<PWeaponItem> m_weapons;
    CPShopCatalogue<PMineItem> m_mines;
    CPShopCatalogue<PSuperWeaponItem> m_superWeapons;
    CPShopCatalogue<PSingleValueItem> m_bumpers;
    CPShopCatalogue<PSingleValueItem> m_equipment;
    CPShopCatalogue<PSingleValueItem> m_armor;
    CPShopCatalogue<PEngineItem> m_engines;
    std::unordered_map<std::string, std::string> m_infoTexts;
    std::vector<CPCarSetup> m_carSetupPresets;

    CPCarSetup m_carSetup;
    CPCarSetup m_committedCarSetup;
    float m_money = 0.0f;

    std::vector<PCheckpoint> m_checkpoints;
    std::map<std::string, std::vector<PEnemySource>> m_enemySources;

    std::string m_playerName;
    std::string m_profileName;
    std::int32_t m_currentMission = 0;
    std::int32_t m_saveSlot = -1;
    std::int32_t m_racesPassed = 0;
    std::int32_t m_points = 0;
    std::int32_t m_score = 0;
    std::int32_t m_playerType = 0;
    std::int32_t m_mana = 0;
    std::int32_t m_abilityCount = 0;

    bool m_easy = false;
    std::array<float, kCoefficientCount> m_coefficients{1.0f, 1.0f, 1.0f, 1.0f};

    std::int32_t m_transportCount = 0;
    std::int32_t m_lapCount = 0;
    float m_lapTimeLimit = 0.0f;
    float m_lapTimeLimitCopy = 0.0f;
    bool m_levelStarted = false;
    float m_levelTime = 0.0f;

    std::int32_t m_currentLap = 0;
    std::vector<float> m_lapTimes;
    std::int32_t m_playerProgress = 0;
    std::map<std::string, PPanelPosition> m_panelPositions;
    std::unordered_map<std::string, PRaceProgress> m_raceProgress;
    CPBonusList m_bonusList;

    std::array<PLevelRecord, kLevelCount> m_levelRecords;
    std::vector<std::vector<PScoreRecord>> m_scoreTables;
};
