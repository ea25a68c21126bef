#pragma once
// The road as a computer driver sees it: the ring of "c_path" lines turned
// into stations in driving order, each with its point on the centreline, its
// driving direction, its left normal, its distance along the lap, the
// lateral offsets of the road's two edges (from the "left" and "right"
// lines; positive to the left of the driving direction) and the speed at
// which a car can take the turn there. Everything is copied from the lines
// when the track is built, so the track never reads a line again.

#include "platform/d3dx/D3DX9Math.h"

#include <vector>

class CPLine;

struct CPAIStation
{
    D3DXVECTOR3 point{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 tangent{1.0f, 0.0f, 0.0f};
    D3DXVECTOR3 normal{0.0f, 1.0f, 0.0f};
    float along = 0.0f;
    float length = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    float cornerSpeed = 0.0f;
};

// Where a point lies on the track: the station whose piece it is on, the
// distance along the lap and the lateral offset (positive to the left).
struct CPAIPlace
{
    int station = -1;
    float along = 0.0f;
    float offset = 0.0f;
};

class CPAITrack
{
public:
    // Half the road's width where no edge line is found near a station.
    static constexpr float kDefaultHalfWidth = 6.0f;
    // An edge line counts only this near to the centreline.
    static constexpr float kEdgeReach = 40.0f;
    // The sideways acceleration a driver takes a turn with.
    static constexpr float kCorneringGrip = 5.0f;
    static constexpr float kFastestCorner = 100.0f;
    // Stations looked at each way from a hint before searching them all, and
    // the distance beyond which the search is global.
    static constexpr int kNearStations = 4;
    static constexpr float kNearDistance = 20.0f;

    // From `first` around its ring in driving order (along the previous
    // links, the next links when `reversed`); `edges` are the lines of both
    // road edges. A ring of fewer than three lines gives an empty track.
    void Build(const CPLine* first, bool reversed, const std::vector<const CPLine*>& edges);
    bool IsEmpty() const { return m_stations.empty(); }
    float GetLength() const { return m_length; }
    int GetStationCount() const { return static_cast<int>(m_stations.size()); }
    const CPAIStation& GetStation(int index) const;

    // The place of the point, searched near station `hint` first (anywhere
    // for a hint of -1).
    CPAIPlace Locate(const D3DXVECTOR3& point, int hint) const;
    // The station whose piece holds the distance along the lap (wrapped).
    int StationAt(float along) const;
    // The centreline point at the distance along the lap (wrapped).
    D3DXVECTOR3 PointAt(float along) const;
    // The road's usable lateral range at the distance: its edges brought in
    // by `margin` each (both the middle when the road is narrower).
    void LaneRange(float along, float margin, float& low, float& high) const;
    // The narrowest usable range over the distances from `from` to `to`.
    void NarrowestRange(float from, float to, float margin, float& low, float& high) const;
    // The highest speed from which a car at `along` can still brake (at
    // `deceleration`) to every corner speed within `horizon` ahead; at most
    // `cruise`.
    float SafeSpeed(float along, float cruise, float deceleration, float horizon) const;

private:
    float Wrap(float along) const;
    CPAIPlace PlaceOn(int station, const D3DXVECTOR3& point, float& squared) const;
    void FindEdges(CPAIStation& station, const std::vector<const CPLine*>& edges) const;
    void FindCornerSpeeds();

    std::vector<CPAIStation> m_stations;
    float m_length = 0.0f;
};
