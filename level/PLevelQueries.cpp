/*
 * Answers what a ray hits and what lies around a point in the level, and handles some smaller race
 * tasks such as the wrong-way test and the traffic reset. Ray casts pass one query through the
 * tree, the road and then the objects near the player car, so each stage works on what the stage
 * before left in it. The sphere search gathers from the tree, the player car, the grid and the
 * object lists, then drops repeats. The tree takes part only while g_QuadLevels is 0.
 */
#include "level/PLevel.h"

#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/POrientedBox.h"
#include "core/PRayQuery.h"
#include "level/PAIManager.h"
#include "level/PLevelBranch.h"
#include "level/RoadRay.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_set>

namespace
{

// How far beside a ray the player car may be for the ray's object stage.
constexpr float kRayReach = 10.0f;
// How far beyond the radius the grid is searched: objects are filed in the
// cell of their position, and their boxes reach out from it.
constexpr float kGridReach = 10.0f;
// The opponents come first in the opponents list; the cars after them are
// traffic.
constexpr std::size_t kOpponentCars = 5;
// An absolute height, not an offset added to the car's own.
constexpr float kTrafficResetHeight = 3.0f;
constexpr float kFullTurn = 6.2831855f;
constexpr float kDifferenceTurn = 6.283f;
// Radians, about a quarter and three quarters of a turn; a heading difference strictly between the
// two counts as backwards.
constexpr float kBackwardsFrom = 1.57f;
constexpr float kBackwardsTo = 4.713f;

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// direction x length, where a zero component stays zero for any length.
D3DXVECTOR3 Along(const D3DXVECTOR3& direction, float length)
{
    // Zero times an infinite length would be NaN and spoil the whole point, hence the special
    // case.
    const auto scaled = [length](float component)
    { return component == 0.0f ? 0.0f : component * length; };
    return D3DXVECTOR3(scaled(direction.x), scaled(direction.y), scaled(direction.z));
}

// True when the ray passes within reach of the point seen from above. No
// division, so a zero direction or length is a plain short ray; a ray or
// point that is not finite reaches nothing.
bool PassesNear(const CPRayQuery& query, const D3DXVECTOR3& point)
{
    if (!IsFinite(query.origin) || !IsFinite(query.direction) || !std::isfinite(query.length) ||
        !IsFinite(point))
        return false;
    // Separating-axis test in xy between the ray, taken as a segment around its midpoint, and a
    // square reaching kRayReach to each side of the point. The x and y checks alone would let
    // slanted rays through: direction (0.6, 0.8), length 100 from the origin and point (50, 20)
    // give d = (20, -20), which passes both, but the cross product 28 exceeds 10 * 1.4 = 14, so
    // the ray misses.
    const D3DXVECTOR3& direction = query.direction;
    const float half = query.length / 2.0f;
    const D3DXVECTOR3 d = point - (query.origin + Along(direction, half));
    const float dx = std::fabs(direction.x);
    const float dy = std::fabs(direction.y);
    return std::fabs(d.x) <= dx * half + kRayReach && std::fabs(d.y) <= dy * half + kRayReach &&
           std::fabs(direction.y * d.x - d.y * direction.x) <= kRayReach * (dx + dy);
}

template <class List> bool PickEach(const List& objects, CPRayQuery& query)
{
    bool hit = false;
    for (const auto& object : objects)
    {
        // The loop goes on after a hit, so later objects still get to test and update the shared
        // query.
        if (object.IsSet() && object->PickRay(query))
            hit = true;
    }
    return hit;
}

bool CastRay(CPLevel& level, CPRayQuery& query, bool withPlayer)
{
    bool hit = false;
    if (g_QuadLevels == 0 && level.GetTree() != nullptr)
        hit = level.GetTree()->PickRay(query);
    // Runs after the tree, so a road hit replaces any object and script owner stored by that
    // stage.
    if (CPGameObject* road = level.GetRoadObject(); road != nullptr && g_PhysicsWorld != nullptr &&
                                                    CrossRoad(g_PhysicsWorld->GetTerrain(), query))
    {
        hit = true;
        query.hitObject = road;
        query.hitScriptOwner = road->GetScriptOwner();
    }
    // The player's position gates this whole stage, even when the player itself is left out:
    // without a player car, or with one too far from the ray, the dynamic and second objects are
    // not tested. The length used is the one the earlier stages left.
    CPVehicle* player = level.GetPlayerCar();
    if (player != nullptr && PassesNear(query, player->GetPosition()))
    {
        if (withPlayer && player->PickRay(query))
            hit = true;
        if (PickEach(level.GetDynamicObjects(), query))
            hit = true;
        if (PickEach(level.GetSecondObjects(), query))
            hit = true;
    }
    // Set on a miss too, where it is simply the end of the ray; the return value tells the two
    // apart.
    query.hitPoint = query.origin + Along(query.direction, query.length);
    return hit;
}

void AppendTouching(const CPGameObject::ObjectList& objects, const D3DXVECTOR3& point, float radius,
                    CPGameObject::ObjectList& out)
{
    for (const CPRefPtrT<CPGameObject>& object : objects)
    {
        if (object.IsSet() && object->GetPartsBox().IntersectsSphere(point, radius))
            out.push_back(object);
    }
}

// The cells from the one of `low` to the one of `high` (level units from the
// grid's edge), clamped to 0 .. count - 1; first > last when none is left.
struct CellRange
{
    int first;
    int last;
};

CellRange Cells(double low, double high, int count)
{
    // Cell numbers stay doubles until they are clamped, because a huge reach would not fit an int.
    // With 10 cells, -2 to 3 becomes 0 to 3, while 12 to 14 gives the empty range 0 to -1, for
    // which the caller's loop does not run.
    const double cellLow = std::floor(low / CPLevel::kGridCellSize);
    const double cellHigh = std::floor(high / CPLevel::kGridCellSize);
    if (count <= 0 || cellHigh < 0.0 || cellLow >= count)
        return {0, -1};
    return {static_cast<int>(std::max(cellLow, 0.0)),
            static_cast<int>(std::min(cellHigh, static_cast<double>(count - 1)))};
}

void AppendFromGrid(const CPLevel& level, const D3DXVECTOR3& point, float radius,
                    CPGameObject::ObjectList& out)
{
    const double reach = static_cast<double>(radius) + kGridReach;
    // Level coordinates have their origin in the middle of the grid, so half the size is added to
    // measure from its edge: at width 200, x = -90 becomes 10.
    const double x = level.GetWidth() * 0.5 + point.x;
    const double y = level.GetDepth() * 0.5 + point.y;
    const CellRange columns = Cells(x - reach, x + reach, level.GetGridColumns());
    const CellRange rows = Cells(y - reach, y + reach, level.GetGridRows());
    for (int column = columns.first; column <= columns.last; ++column)
    {
        for (int row = rows.first; row <= rows.last; ++row)
            AppendTouching(level.GetGridCell(column, row), point, radius, out);
    }
}

// Keeps the first of repeated entries from `first` on; earlier entries stay.
void RemoveRepeats(CPGameObject::ObjectList& objects, std::size_t first)
{
    // remove_if may copy its predicate, so the set lives outside it and is captured by reference
    // for the copies to share.
    std::unordered_set<const CPGameObject*> seen;
    const auto repeated = [&seen](const CPRefPtrT<CPGameObject>& object)
    { return !seen.insert(object.Get()).second; };
    objects.erase(std::remove_if(objects.begin() + static_cast<std::ptrdiff_t>(first),
                                 objects.end(), repeated),
                  objects.end());
}

// The part boxes of the object and of its descendants; an object that is not
// collidable hides its subtree, as it does from rays.
void AppendPartBoxes(CPGameObject& root, std::vector<CPOrientedBox>& boxes)
{
    // An explicit stack replaces recursion. Children are pushed in reverse, so the first child and
    // its subtree come out before the second; unset children are dropped when popped.
    std::vector<CPGameObject*> pending{&root};
    while (!pending.empty())
    {
        CPGameObject* object = pending.back();
        pending.pop_back();
        if (object == nullptr || !object->IsPickable())
            continue;
        const std::vector<CPOrientedBox>& parts = object->GetPartBoxes();
        boxes.insert(boxes.end(), parts.begin(), parts.end());
        const CPGameObject::ObjectList& children = object->GetChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(child->Get());
    }
}

// The angle brought into 0 .. turn.
float Wrapped(float angle, float turn)
{
    // fmod keeps the sign of the angle, so -1 stays -1 and needs one turn added, giving about
    // 5.283.
    angle = std::fmod(angle, turn);
    return angle < 0.0f ? angle + turn : angle;
}

// Clears the motion before the move and wakes the body last, so that the car starts from rest at
// its new height. A car without physics data is still shown and moved.
void ResetTrafficCar(CPVehicle& car)
{
    car.SetPickable(true);
    car.SetVisible(true);
    CPPhysicData* data = car.GetPhysicData();
    if (PhysicsKitRigidBody* body = data != nullptr ? data->GetRigidBody() : nullptr)
    {
        const PhysicsKitVector3 zero{0.0f, 0.0f, 0.0f};
        body->SetVelocity(zero);
        body->SetAngularMomentum(zero);
        body->SetForce(zero);
        body->SetTorque(zero);
    }
    const D3DXVECTOR3 position = car.GetPosition();
    car.SetPosition(position.x, position.y, kTrafficResetHeight);
    car.UpdateTransforms();
    if (PhysicsKitBody* body = data != nullptr ? data->GetBody() : nullptr)
        body->SetActive(true);
}

} // namespace

bool CPLevel::CrossRay(CPRayQuery& query)
{
    return CastRay(*this, query, true);
}

bool CPLevel::CrossRayExceptPlayer(CPRayQuery& query)
{
    return CastRay(*this, query, false);
}

// Tests the whole opponents list, traffic included, and the camera target. Unlike CastRay, it does
// not set hitPoint itself.
bool CPLevel::HitsCar(CPRayQuery& query)
{
    bool hit = PickEach(m_opponents, query);
    if (CPVehicle* target = GetCameraTarget(); target != nullptr && target->PickRay(query))
        hit = true;
    return hit;
}

void CPLevel::CollectNearbyObjects(const D3DXVECTOR3& point, float radius,
                                   CPGameObject::ObjectList& objects)
{
    if (!IsFinite(point) || !std::isfinite(radius) || radius < 0.0f)
        return;
    // Marks where this call's results begin. Entries the caller already had are neither removed
    // nor compared, so an object among them can be added again.
    const std::size_t first = objects.size();
    if (g_QuadLevels == 0 && m_tree)
        m_tree->CollectNearbyObjects(point, radius, objects);
    if (CPVehicle* player = GetPlayerCar();
        player != nullptr && player->GetBoundsBox().IntersectsSphere(point, radius))
        objects.emplace_back(player);
    AppendTouching(m_dynamicObjects, point, radius, objects);
    AppendFromGrid(*this, point, radius, objects);
    AppendTouching(m_secondObjects, point, radius, objects);
    RemoveRepeats(objects, first);
}

bool CPLevel::IsPlayerMovingBackwards() const
{
    const float track =
        Wrapped(m_race.trackDirection + (m_race.reversed ? 3.1415927f : 0.0f), kFullTurn);
    // Heading 0.2 on track 6.0 gives -5.8, wrapped to 0.483, which is forwards; without the wrap,
    // headings on either side of zero would compare wrongly. In a reversed race the track is first
    // turned by half a turn.
    const float difference = Wrapped(m_playerHeading - track, kDifferenceTurn);
    return difference > kBackwardsFrom && difference < kBackwardsTo;
}

void CPLevel::ResetTraffic()
{
    if (g_AIManager != nullptr)
        g_AIManager->SetTrafficFlag(g_AIManager->GetTrafficCount() != 0);
    m_race.trafficReset = true;
    // With five cars or fewer there is nothing to reset, and the player's car is skipped wherever
    // it stands in the list.
    for (std::size_t i = kOpponentCars; i < m_opponents.size(); ++i)
    {
        CPVehicle* car = m_opponents[i].Get();
        if (car != nullptr && car != m_playerCar.Get())
            ResetTrafficCar(*car);
    }
}

void CPLevel::FirePlayerWeapon(CPRefPtrT<CPGameObject> target, const D3DXVECTOR3& position)
{
    if (m_playerCar.IsSet())
        m_playerCar->Fire(position, target.Get());
}

// Appends to the caller's vector without clearing it, dynamic objects before static ones, and adds
// nothing when the tree is not in use.
void CPLevel::CollectCollisionBoxes(std::vector<CPOrientedBox>& boxes) const
{
    if (g_QuadLevels != 0 || !m_tree)
        return;
    const auto collect = [&boxes](const std::vector<CPGameObject*>& objects)
    {
        for (CPGameObject* object : objects)
            AppendPartBoxes(*object, boxes);
    };
    collect(m_tree->GetDynamicObjects());
    collect(m_tree->GetStaticObjects());
}
