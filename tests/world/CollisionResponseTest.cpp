/*
 * Hands contacts to CPPhysicsWorld::OnCollision and checks the crash response: dents in the
 * visual, the vehicle's contact flag, sparks and the slam sound. Contact() fills in a contact by
 * hand, so the response can be checked without the kit finding one; the last test drives a car
 * into a wall instead. TestCar supplies a vehicle with body and visual, and the fixture connects
 * sound and particles through globals that TearDown clears again. Sparks depend on two shared
 * values: the frame time feeds a timer for crashes between cars, and the short particle count
 * limits a frame's sparks. NextFrame sets both.
 */
#include "Render/PParticleManager.h"
#include "Render/PRenderObject.h"
#include "Sound/PSoundLibrary.h"
#include "Sound/PSoundManager.h"
#include "car/PVehicle.h"
#include "core/FrameLoop.h"
#include "core/Globals.h"
#include "core/Random.h"
#include "level/PLevel.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/world/PhysicsTestObjects.h"
#include "world/KitConversions.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
const D3DXVECTOR3 kCarPlace(0.0f, 0.0f, 0.0f);
const D3DXVECTOR3 kOtherCarPlace(0.0f, -5.0f, 0.0f);
// Half a unit in front of the first car's front vertex, half a unit behind
// the second car's back vertex.
const D3DXVECTOR3 kFrontContact(0.0f, -2.5f, 0.0f);
const PhysicsKitVector3 kSideways{0.0f, 1.0f, 0.0f};
const PhysicsKitVector3 kUpwards{0.0f, 0.0f, 1.0f};

// Stands in for a drawn particle type and keeps each record it is given, so tests can count and
// inspect sparks. Reset does nothing, so a test that runs several rounds has to clear the records
// itself.
class RecordingParticles : public CPParticleType
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(RecordingParticles); }
    std::string GetTypeName() const override { return "RecordingParticles"; }
    void Emit(const CPEmissionRecord& record) override { records.push_back(record); }
    void Reset() override {}

    std::vector<CPEmissionRecord> records;
};

CPRenderVertex BodyVertex(float x, float y, float z)
{
    CPRenderVertex vertex;
    vertex.position = D3DXVECTOR3(x, y, z);
    vertex.normal = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    return vertex;
}

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A vehicle with a 2 x 4 x 1 box body of mass 40 (forward is -y) given to the
// world with the car material, and a visual prepared for dents whose
// vertices lie at (0, -2, 0) and (0, 2, 0) unless others are given. Each
// lone vertex gets a part box of its own, a cube of 0.6 around it.
struct TestCar
{
    // The steps build on each other: the box is stored before the world makes a body from it, the
    // vertices are in place before BuildDeformation, and BuildBody comes last because it does
    // nothing without a body. SetBox and AddBoxGeometry describe the same box, though SetBox takes
    // size2 before size1.
    TestCar(CPPhysicsWorld& world, const D3DXVECTOR3& place,
            std::vector<CPRenderVertex> vertices = {BodyVertex(0.0f, -2.0f, 0.0f),
                                                    BodyVertex(0.0f, 2.0f, 0.0f)})
    {
        data = std::make_unique<CPPhysicData>(car.get());
        car->SetPhysicData(data.get());
        data->SetBox(1.0f, 2.0f, 4.0f, 40.0f);
        data->AddBoxGeometry(D3DXVECTOR3(), kNoRotation, 2.0f, 1.0f, 4.0f, 40.0f);
        car->SetPosition(place.x, place.y, place.z);
        car->SetVisual(visual.get(), CPGameObject::kStaticMesh);
        visual->SetGeometry(std::move(vertices), {});
        car->UpdateTransforms();
        car->BuildDeformation();
        world.AddObject(car.get(), true, CPPhysicsWorld::kCarMaterial);
        data->BuildBody();
    }
    // The visual was built on the vehicle, so it ends first. The physics data goes after both,
    // with the members, because the vehicle was given a plain pointer to it.
    ~TestCar()
    {
        visual.reset();
        car.reset();
    }
    TestCar(const TestCar&) = delete;
    TestCar& operator=(const TestCar&) = delete;

    PhysicsKitBody* Body() const { return data->GetBody(); }
    void SetVelocity(const D3DXVECTOR3& v) const { data->GetRigidBody()->SetVelocity(ToKit(v)); }
    // The summed weight of the dents on every part box.
    float Dents() const
    {
        // Weights add up from contact to contact: a crash worth 0.4 reads 0.8 after the second
        // one. A test that wants a fresh figure builds a new car.
        float sum = 0.0f;
        for (const CPPartBox& part : visual->GetPartBoxes())
            sum += part.weight;
        return sum;
    }
    bool AllNormalsFinite() const
    {
        for (const CPRenderVertex& vertex : visual->GetVertices())
            if (!IsFinite(vertex.normal))
                return false;
        return true;
    }

    std::unique_ptr<CPPhysicData> data;
    std::unique_ptr<CPVehicle> car = std::make_unique<CPVehicle>();
    // Members are initialised in the order they are declared, so the vehicle must stand above the
    // visual that takes its pointer.
    std::unique_ptr<CPRenderObject> visual = std::make_unique<CPRenderObject>(car.get());
};

PhysicsKitCollisionInfo Contact(PhysicsKitBody* a, std::int32_t materialA, PhysicsKitBody* b,
                                std::int32_t materialB, const D3DXVECTOR3& pointA,
                                const D3DXVECTOR3& pointB, float relativeSpeed,
                                const PhysicsKitVector3& normal = kSideways)
{
    PhysicsKitCollisionInfo contact;
    contact.bodyA = a;
    contact.bodyB = b;
    contact.materialIdA = materialA;
    contact.materialIdB = materialB;
    contact.worldContactPointA = ToKit(pointA);
    contact.worldContactPointB = ToKit(pointB);
    contact.relativeVelocity = {0.0f, relativeSpeed, 0.0f};
    contact.collisionNormal = normal;
    return contact;
}

// The host's part for a car crash: a level whose camera may follow a car, a
// sound manager with "slam" bound to a five-second sound, a particle
// manager with a recording "iskra" type and a created physics world.
class CollisionResponseTest : public SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        WriteSquareWave("slam.wav", 16, 22050 * 5, 500);
        library = std::make_unique<CPSoundLibrary>(device.Get());
        sounds = std::make_unique<CPSoundManager>(library.get());
        slam = sounds->LoadSound("slam.wav", 0, true);
        ASSERT_TRUE(slam.IsSet());
        sounds->BindSound("slam", slam.Get());
        g_SoundManager = sounds.get();
        g_ParticleManager = &particles;
        particles.AddType("iskra", &sparks);
        // With this setting a crash with the world at speed 50 throws five sparks. Tests change
        // it, so TearDown puts the saved value back.
        g_PSystems = 25;
        CreateLevelWorld(world);
    }
    void TearDown() override
    {
        // The globals are cleared before the managers they point to end, and the sound reference
        // is given up before the manager and library it came from. The base teardown runs last,
        // since the library was built on the base fixture's device.
        g_PSystems = savedPSystems;
        g_ParticleManager = nullptr;
        g_SoundManager = nullptr;
        slam = CPRefPtrT<CNSound>();
        sounds.reset();
        library.reset();
        DeleteQueuedObjects();
        SoundFixture::TearDown();
    }

    // Starts the next frame, lasting `seconds`, without running tasks.
    static void NextFrame(float seconds)
    {
        // A new counter value lets a world's spark timer take in the frame time once; further
        // contacts in the same frame add nothing. Setting the particle count to 0 gives the new
        // frame its full budget of 40 sparks.
        ++g_FrameCounter;
        g_FrameTime = seconds;
        g_ShortParticleCount = 0;
    }

    DWORD SlamPosition() const
    {
        DWORD play = 0;
        DWORD write = 0;
        EXPECT_EQ(slam->GetBuffer()->GetCurrentPosition(&play, &write), DS_OK);
        return play;
    }

    ScopedRuntime runtime;
    // Read while the fixture is constructed, before SetUp overwrites the setting.
    std::int32_t savedPSystems = g_PSystems;
    // Masses are divided when they are stored, so the divisor has to be in place before a car is
    // built. With 1 the car keeps its mass of 40.
    ScopedWeightDiv weightDiv{1};
    CPLevel level;
    std::unique_ptr<CPSoundLibrary> library;
    std::unique_ptr<CPSoundManager> sounds;
    CPRefPtrT<CNSound> slam;
    RecordingParticles sparks;
    CPParticleManager particles;
    CPPhysicsWorld world;
};

TEST_F(CollisionResponseTest, ContactsWithoutACarOnEitherSideOrWithUnknownMaterialsDoNothing)
{
    TestCar car(world, kCarPlace);
    TestCar other(world, kOtherCarPlace);
    PhysicalObject crate("crate");
    crate.WithBox(1.0f, 1.0f, 1.0f, 5.0f);
    world.AddObject(crate.object.get(), true, CPPhysicsWorld::kCarMaterial);
    level.SetCameraTarget(car.car.get());
    struct Case
    {
        const char* name;
        PhysicsKitBody* a;
        std::int32_t materialA;
        PhysicsKitBody* b;
        std::int32_t materialB;
    };
    // In these contacts 1 marks a car and 0 the world; 2 is neither. Material and owner must both
    // fit: a vehicle's body under material 0 is no car, nor is the crate under material 1. A real
    // car that meets material 2 gets no response either.
    const Case cases[] = {
        {"world against world", car.Body(), 0, other.Body(), 0},
        {"world against terrain", car.Body(), 0, nullptr, 0},
        {"unknown material against a car", car.Body(), 2, other.Body(), 1},
        {"car against an unknown material", car.Body(), 1, other.Body(), 2},
        {"car material on a body that is no vehicle", crate.data->GetBody(), 1, nullptr, 0},
        {"car against a car material on no vehicle", car.Body(), 1, crate.data->GetBody(), 1},
        {"car material without a body", nullptr, 1, nullptr, 0},
        {"terrain with the car material", car.Body(), 0, nullptr, 1},
    };
    // The rest is set up for a clear response: the camera follows the car, a speed of 100 would
    // dent by 0.8, and a whole second is far more than the spark interval. If nothing happens, the
    // cause is the pairing of materials and bodies.
    NextFrame(1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        world.OnCollision(
            Contact(c.a, c.materialA, c.b, c.materialB, kFrontContact, kFrontContact, 100.0f));
        EXPECT_EQ(car.Dents(), 0.0f);
        EXPECT_EQ(other.Dents(), 0.0f);
        EXPECT_FALSE(car.car->HasContact());
        EXPECT_FALSE(other.car->HasContact());
        EXPECT_TRUE(sparks.records.empty());
        EXPECT_FALSE(slam->IsPlaying());
    }
}

TEST_F(CollisionResponseTest, AVehicleThatEndedIsNoLongerACar)
{
    auto car = std::make_unique<TestCar>(world, kCarPlace);
    PhysicsKitBody* body = car->Body();
    // The TestCar still holds the physics data, so the contact names a body whose vehicle has
    // ended. Its destructor later resets two empty pointers, which does nothing.
    car->visual.reset();
    car->car.reset();
    world.OnCollision(Contact(body, 1, nullptr, 0, kFrontContact, kFrontContact, 100.0f));
    EXPECT_TRUE(sparks.records.empty());
}

TEST_F(CollisionResponseTest, CarAgainstTheWorldAtFiftyWithTwoParticleSystemsDentsButThrowsNoSparks)
{
    TestCar car(world, kCarPlace);
    level.SetCameraTarget(car.car.get());
    // In proportion to five sparks at 25 systems, two would give 5 x 2 / 25 = 0.4 of a spark, too
    // little for a whole one. The dent and the slam do not depend on this setting.
    g_PSystems = 2;
    world.OnCollision(Contact(car.Body(), 1, nullptr, 0, kFrontContact, kFrontContact, 50.0f));
    EXPECT_FLOAT_EQ(car.Dents(), 0.4f);
    EXPECT_TRUE(car.car->HasContact());
    EXPECT_TRUE(sparks.records.empty());
    EXPECT_EQ(g_ShortParticleCount, 0);
    EXPECT_TRUE(slam->IsPlaying());
}

// Twenty-five particle systems at strength 0.4 ask for five sparks, thrown
// from the contact point back along the car's course and upwards.
TEST_F(CollisionResponseTest, CarAgainstTheWorldThrowsSparksAgainstItsCourse)
{
    TestCar car(world, kCarPlace);
    world.CreateCar(car.car.get(), false);
    car.SetVelocity({3.0f, -4.0f, 0.0f});
    world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
    // The expected course is worked out from the velocity the vehicle reports after the step, not
    // from the one that was set, because the step may change it slightly.
    const D3DXVECTOR3 v = car.car->GetVelocity();
    ASSERT_NEAR(v.x, 3.0f, 0.01f);
    ASSERT_NEAR(v.y, -4.0f, 0.01f);
    // For v = (3, -4, 0) this is (-3, 4, 1.8) with a length of 5.31. Scaled to length 10 it
    // becomes about (-5.65, 7.53, 3.39): back along the course and upwards.
    D3DXVECTOR3 away(-v.x, -v.y, 0.45f * std::fabs(v.y));
    away *= 10.0f / D3DXVec3Length(&away);

    world.OnCollision(Contact(car.Body(), 1, nullptr, 0, kFrontContact, kFrontContact, 50.0f));
    ASSERT_EQ(sparks.records.size(), 5u);
    EXPECT_EQ(g_ShortParticleCount, 5);
    EXPECT_FALSE(slam->IsPlaying()) << "the camera follows no car";
    for (const CPEmissionRecord& spark : sparks.records)
    {
        ExpectNear(spark.position, kFrontContact, 0.0f);
        EXPECT_NEAR(spark.velocity.z, away.z, 1e-5f);
        // What is left after taking off the common velocity is the spark's random push. Its length
        // is at most 6 and its pitch at most 44 degrees, so the horizontal part cannot exceed 6 x
        // sin 44 = 4.17; the small addition covers rounding.
        const D3DXVECTOR3 push(spark.velocity.x - away.x, spark.velocity.y - away.y, 0.0f);
        EXPECT_LE(D3DXVec3Length(&push), 6.0f * std::sin(44.0f * 0.017453292f) + 1e-4f);
        // The share of the velocity a spark keeps is read from x and must then explain y and z
        // too, with 9.8 for gravity taken off z.
        const float share = spark.parameterVector.x / away.x;
        EXPECT_GE(share, 0.0f);
        EXPECT_LE(share, 1.0f);
        EXPECT_NEAR(spark.parameterVector.y, share * away.y, 1e-4f);
        EXPECT_NEAR(spark.parameterVector.z, share * away.z - 9.8f, 1e-4f);
    }
}

// The kit may hand the car over as either body; the response is the same.
TEST_F(CollisionResponseTest, TheCarCountsAsEitherBody)
{
    struct Case
    {
        const char* name;
        bool carSecond;
    };
    for (const Case c : {Case{"car first", false}, Case{"car second", true}})
    {
        SCOPED_TRACE(c.name);
        // Traces of the previous round are cleared here, and the slam is stopped below. No new
        // frame is started, yet both rounds throw five sparks, because crashes with the world do
        // not wait for the spark timer.
        sparks.records.clear();
        g_ShortParticleCount = 0;
        TestCar car(world, kCarPlace);
        level.SetCameraTarget(car.car.get());
        slam->Stop();
        // The point on the other body is far away, so sparks there would show that the wrong
        // side's contact point was used. Swapping the bodies also reverses the relative speed and
        // the normal.
        const D3DXVECTOR3 elsewhere(50.0f, 50.0f, 50.0f);
        const PhysicsKitCollisionInfo contact =
            c.carSecond ? Contact(nullptr, 0, car.Body(), 1, elsewhere, kFrontContact, -50.0f,
                                  {0.0f, -1.0f, 0.0f})
                        : Contact(car.Body(), 1, nullptr, 0, kFrontContact, elsewhere, 50.0f);
        world.OnCollision(contact);
        EXPECT_FLOAT_EQ(car.Dents(), 0.4f);
        EXPECT_TRUE(car.car->HasContact());
        ASSERT_EQ(sparks.records.size(), 5u);
        ExpectNear(sparks.records[0].position, kFrontContact, 0.0f);
        EXPECT_TRUE(slam->IsPlaying());
    }
}

TEST_F(CollisionResponseTest, OnlyNormalsThatAreNotVerticalSetTheContactFlag)
{
    struct Case
    {
        PhysicsKitVector3 normal;
        bool contact;
    };
    // What counts is the lean of the normal, up or down: (2e-4, 0, -0.5) leans by 4e-4 and passes
    // as vertical, while (0, 0.01, 0.99995) leans by 0.01 and does not. A zero normal and one that
    // is not a number set the flag, so a normal must be shown to be vertical to be left out.
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f}, false},  {{1e-5f, -1e-5f, 1.0f}, false},
        {{0.0f, 0.0f, -1.0f}, false}, {{2e-4f, 0.0f, -0.5f}, false},
        {{0.1f, 0.0f, 0.995f}, true}, {{0.0f, 0.01f, 0.99995f}, true},
        {{1.0f, 0.0f, 0.0f}, true},   {{0.0f, 0.0f, 0.0f}, true},
        {{kNaN, kNaN, kNaN}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "normal " << c.normal.x << ", " << c.normal.y << ", " << c.normal.z);
        TestCar car(world, kCarPlace);
        world.OnCollision(
            Contact(car.Body(), 1, nullptr, 0, kFrontContact, kFrontContact, 50.0f, c.normal));
        EXPECT_EQ(car.car->HasContact(), c.contact);
        EXPECT_FLOAT_EQ(car.Dents(), 0.4f) << "dented either way";
    }
}

// Inputs without a length or without a finite value never give a dent or a
// spark that is not a number, and never more sparks than the budget.
TEST_F(CollisionResponseTest, DegenerateContactsGiveNoNaNAndBoundedSparks)
{
    const float huge = 1e30f;
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        D3DXVECTOR3 point;
        float relativeSpeed;
        std::size_t sparks;
    };
    // Speed 50 gives the usual five sparks even where the contact point leaves no direction from
    // the car's centre. Huge and infinite speeds stop at the budget of 40, and a speed that is not
    // a number gives no sparks.
    const Case cases[] = {
        {"contact at the car's position", kCarPlace, 50.0f, 5},
        {"no relative speed", kFrontContact, 0.0f, 0},
        {"tiny relative speed", kFrontContact, 1e-4f, 0},
        {"huge relative speed", kFrontContact, huge, 40},
        {"infinite relative speed", kFrontContact, infinity, 40},
        {"relative speed not a number", kFrontContact, kNaN, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sparks.records.clear();
        g_ShortParticleCount = 0;
        // The car stands still, so in each case the course the sparks are thrown against has no
        // length either, and bringing it to a fixed length must not produce a value that is not a
        // number.
        TestCar car(world, kCarPlace);
        world.OnCollision(Contact(car.Body(), 1, nullptr, 0, c.point, c.point, c.relativeSpeed));
        EXPECT_EQ(sparks.records.size(), c.sparks);
        for (const CPEmissionRecord& spark : sparks.records)
        {
            EXPECT_TRUE(IsFinite(spark.velocity));
            EXPECT_TRUE(IsFinite(spark.parameterVector));
        }
        EXPECT_TRUE(car.AllNormalsFinite());
    }
}

// Car A drives at 10 into car B coming back at 2; the contact point lies
// between A's front vertex and B's back vertex.
class CarAgainstCar : public CollisionResponseTest
{
protected:
    void SetUp() override
    {
        CollisionResponseTest::SetUp();
        first = std::make_unique<TestCar>(world, kCarPlace);
        second = std::make_unique<TestCar>(world, kOtherCarPlace);
        first->SetVelocity({0.0f, -10.0f, 0.0f});
        second->SetVelocity({0.0f, 2.0f, 0.0f});
        // Between cars the setting itself is the number of sparks, three here, for a relative
        // speed of 5 as well as 0. Only crashes with the world scale it by strength.
        g_PSystems = 3;
    }
    void TearDown() override
    {
        // Left to the fixture's destructor, the cars would outlive the sound and particle setup
        // that the base teardown takes down. The world they were added to is a base member and
        // still exists here.
        first.reset();
        second.reset();
        CollisionResponseTest::TearDown();
    }

    // Both cars get the same contact point. Between cars a speed of 5 dents each by 0.4, as much
    // as 50 does against the world; a speed of 0 still runs the spark timer.
    void Hit(float relativeSpeed = 5.0f)
    {
        world.OnCollision(Contact(first->Body(), 1, second->Body(), 1, kFrontContact, kFrontContact,
                                  relativeSpeed));
    }

    std::unique_ptr<TestCar> first;
    std::unique_ptr<TestCar> second;
};

TEST_F(CarAgainstCar, BothCarsAreDentedAndFlaggedAndTheFasterThrowsSparks)
{
    level.SetCameraTarget(first->car.get());
    // The timer must pass 0.038 s, so one frame of 0.04 s is enough for the next contact to throw
    // sparks.
    NextFrame(0.04f);
    Hit();
    EXPECT_FLOAT_EQ(first->Dents(), 0.4f);
    EXPECT_FLOAT_EQ(second->Dents(), 0.4f);
    EXPECT_TRUE(first->car->HasContact());
    EXPECT_TRUE(second->car->HasContact());
    ASSERT_EQ(sparks.records.size(), 3u);
    for (const CPEmissionRecord& spark : sparks.records)
    {
        ExpectNear(spark.position, kFrontContact, 0.0f);
        // (-2 v.x, -2 v.y, 2 (v.z + 1)) of the first car's unit velocity
        // (0, -1, 0), kept in part.
        EXPECT_FLOAT_EQ(spark.velocity.z, 2.0f);
        EXPECT_NEAR(spark.parameterVector.x, 0.0f, 1e-6f);
        EXPECT_GE(spark.parameterVector.y, 0.0f);
        EXPECT_LE(spark.parameterVector.y, 2.0f);
    }
    EXPECT_TRUE(slam->IsPlaying());
    // Throwing sparks sets the timer to 0; it does not keep the 0.002 s by which the interval was
    // passed.
    EXPECT_EQ(world.GetSparkTimer(), 0.0f);
}

TEST_F(CarAgainstCar, TheSlowerCarPlaysNoSlam)
{
    // The camera now follows the car at speed 2, and the slam is played for the faster car. The
    // sparks do not depend on the camera.
    level.SetCameraTarget(second->car.get());
    NextFrame(0.04f);
    Hit();
    EXPECT_EQ(sparks.records.size(), 3u);
    EXPECT_FALSE(slam->IsPlaying());
}

TEST_F(CarAgainstCar, WhenTheSecondCarIsFasterItsCourseSetsTheSparksAtTheFirstContactPoint)
{
    // A speed of 20 against 10 makes the second car the faster one. Its unit velocity (0, 1, 0)
    // gives a spark y of -2, of which a share from 0 to 1 is kept, so the value lies between -2
    // and 0.
    second->SetVelocity({0.0f, 20.0f, 0.0f});
    level.SetCameraTarget(second->car.get());
    NextFrame(0.04f);
    Hit();
    ASSERT_EQ(sparks.records.size(), 3u);
    for (const CPEmissionRecord& spark : sparks.records)
    {
        ExpectNear(spark.position, kFrontContact, 0.0f);
        EXPECT_FLOAT_EQ(spark.velocity.z, 2.0f);
        EXPECT_LE(spark.parameterVector.y, 0.0f) << "thrown against the second car's course";
    }
    EXPECT_TRUE(slam->IsPlaying());
}

TEST_F(CarAgainstCar, OnlyTheFirstContactOfAFrameAfterTheIntervalThrowsSparks)
{
    NextFrame(0.04f);
    Hit();
    EXPECT_EQ(sparks.records.size(), 3u);
    // Still the same frame: the first hit set the timer to 0 and the frame's time is already
    // counted, so no sparks follow.
    Hit();
    EXPECT_EQ(sparks.records.size(), 3u) << "the timer starts again";
    EXPECT_FLOAT_EQ(first->Dents(), 0.8f) << "every contact dents";

    // One frame of 0.02 s is too short, but the timer keeps it. The next brings it to 0.04 s and
    // three more sparks are thrown, although the relative speed is 0.
    NextFrame(0.02f);
    Hit(0.0f);
    EXPECT_EQ(sparks.records.size(), 3u);
    NextFrame(0.02f);
    Hit(0.0f);
    EXPECT_EQ(sparks.records.size(), 6u) << "0.04 s passed over two frames";
}

TEST_F(CarAgainstCar, TheTimerMustPassTheIntervalNotReachIt)
{
    NextFrame(0.038f);
    Hit();
    EXPECT_TRUE(sparks.records.empty());
    EXPECT_FLOAT_EQ(world.GetSparkTimer(), 0.038f);
}

TEST_F(CarAgainstCar, FrameTimesThatAreNotValidDoNotStopTheTimer)
{
    // Added to the timer, a value that is not a number would spoil the sums after it, and -1 would
    // hold sparks back for a second. The count of three at the end also shows that the infinite
    // frame threw none.
    for (const float invalid : {kNaN, std::numeric_limits<float>::infinity(), -1.0f})
    {
        NextFrame(invalid);
        Hit(0.0f);
    }
    EXPECT_EQ(world.GetSparkTimer(), 0.0f);
    NextFrame(0.04f);
    Hit(0.0f);
    EXPECT_EQ(sparks.records.size(), 3u);
}

TEST_F(CarAgainstCar, EachWorldKeepsItsOwnTimer)
{
    NextFrame(0.01f);
    Hit(0.0f);
    NextFrame(0.01f);
    Hit(0.0f);
    CPPhysicsWorld fresh;
    // A contact that names no car still feeds the timer. The first world has already counted this
    // frame, so the fresh one reaching 0.01 shows that the note of which frame was counted is kept
    // per world too.
    fresh.OnCollision(PhysicsKitCollisionInfo());
    EXPECT_FLOAT_EQ(fresh.GetSparkTimer(), 0.01f);
    EXPECT_FLOAT_EQ(world.GetSparkTimer(), 0.02f);
}

TEST_F(CollisionResponseTest, WithoutParticleSystemsCarsAreStillDentedAndSlamStillPlays)
{
    g_PSystems = 0;
    TestCar car(world, kCarPlace);
    TestCar other(world, kOtherCarPlace);
    car.SetVelocity({0.0f, -10.0f, 0.0f});
    level.SetCameraTarget(car.car.get());
    NextFrame(0.04f);
    world.OnCollision(Contact(car.Body(), 1, nullptr, 0, kFrontContact, kFrontContact, 100.0f));
    EXPECT_FLOAT_EQ(car.Dents(), 0.8f);
    EXPECT_TRUE(slam->IsPlaying());
    // Stopped so that the next check can only be met by the crash between the two cars.
    slam->Stop();
    world.OnCollision(Contact(car.Body(), 1, other.Body(), 1, kFrontContact, kFrontContact, 5.0f));
    EXPECT_FLOAT_EQ(other.Dents(), 0.4f);
    EXPECT_TRUE(slam->IsPlaying());
    EXPECT_TRUE(sparks.records.empty());
}

TEST_F(CollisionResponseTest, ASlamAlreadyPlayingIsNotRestarted)
{
    TestCar car(world, kCarPlace);
    level.SetCameraTarget(car.car.get());
    ASSERT_GE(slam->Play(0, 0), 0);
    const DWORD halfway = slam->GetBufferBytes() / 2;
    // Half of a five-second sound leaves about 2.5 s, enough for the checks to run before it ends.
    // A restart would put the position back near 0.
    ASSERT_EQ(slam->GetBuffer()->SetCurrentPosition(halfway), DS_OK);
    world.OnCollision(Contact(car.Body(), 1, nullptr, 0, kFrontContact, kFrontContact, 50.0f));
    EXPECT_TRUE(slam->IsPlaying());
    EXPECT_GE(SlamPosition(), halfway);
}

TEST_F(CollisionResponseTest, WithoutASlamSoundOrLevelTheCrashIsSilent)
{
    TestCar car(world, kCarPlace);
    level.SetCameraTarget(car.car.get());
    // Each of the three crashes lacks one thing: the bound sound, the sound manager or the level.
    // What was taken away is put back before the next is removed, so one absence is tested at a
    // time. Each crash still dents by 0.4, which makes the 1.2 at the end.
    sounds->BindSound("slam", nullptr);
    world.OnCollision(Contact(car.Body(), 1, nullptr, 0, kFrontContact, kFrontContact, 50.0f));
    EXPECT_FALSE(slam->IsPlaying());
    sounds->BindSound("slam", slam.Get());
    g_SoundManager = nullptr;
    world.OnCollision(Contact(car.Body(), 1, nullptr, 0, kFrontContact, kFrontContact, 50.0f));
    EXPECT_FALSE(slam->IsPlaying());
    g_SoundManager = sounds.get();
    g_CurrentLevel = nullptr;
    world.OnCollision(Contact(car.Body(), 1, nullptr, 0, kFrontContact, kFrontContact, 50.0f));
    g_CurrentLevel = &level;
    EXPECT_FALSE(slam->IsPlaying());
    EXPECT_FLOAT_EQ(car.Dents(), 1.2f);
}

TEST_F(CollisionResponseTest, SparksStopAtTheFramesBudget)
{
    struct Case
    {
        int counted;
        int requested;
        int emitted;
    };
    // The limit is 40, so 38 counted leaves room for 2 of the 5 asked for, and 45 leaves none. A
    // count below zero does not widen the budget: -7 would leave room for 47, but 40 are emitted.
    // A request of 0 or -3 emits nothing and must not lower the count.
    const Case cases[] = {
        {38, 5, 2},   {0, 5, 5},    {39, 1, 1}, {40, 5, 0},  {45, 5, 0},
        {0, 100, 40}, {-7, 50, 40}, {0, 0, 0},  {10, -3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.counted << " counted, " << c.requested << " asked");
        sparks.records.clear();
        g_ShortParticleCount = c.counted;
        world.EmitSparks(kFrontContact, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, c.requested);
        EXPECT_EQ(static_cast<int>(sparks.records.size()), c.emitted);
        EXPECT_EQ(g_ShortParticleCount, c.counted + c.emitted);
    }
}

TEST_F(CollisionResponseTest, WithoutAParticleManagerNoSparkIsCounted)
{
    g_ParticleManager = nullptr;
    // The count has to stay as it is, or sparks that were not emitted would use up the frame's
    // budget.
    world.EmitSparks(kFrontContact, {}, {}, 5);
    EXPECT_EQ(g_ShortParticleCount, 0);
}

// Each spark draws its size, the share of the velocity it keeps, the yaw, the
// pitch and the push's length, in that order; the particle manager then
// draws the record's yaw.
TEST_F(CollisionResponseTest, SparksDrawTheirRandomValuesInOrder)
{
    const D3DXVECTOR3 position(1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 velocity(4.0f, -5.0f, 6.0f);
    EngineSeed(1234);
    world.EmitSparks(position, {0.0f, 0.0f, 1.0f}, velocity, 3);
    ASSERT_EQ(sparks.records.size(), 3u);
    // The same seed replays the same draws. A missing or extra draw would shift the values after
    // it, including those of the following sparks.
    EngineSeed(1234);
    for (const CPEmissionRecord& spark : sparks.records)
    {
        // Dividing by 32767 brings a draw into 0 to 1, so the size lies from 0.01 to 0.03 and the
        // push from 0.5 to 6. The angles are whole degrees turned into radians, the yaw from 0 to
        // 359 and the pitch from 0 to 44.
        const float size = static_cast<float>(EngineRand()) / 32767.0f * 0.02f + 0.01f;
        const float share = static_cast<float>(EngineRand()) / 32767.0f;
        const double yaw = (EngineRand() % 360) * 0.017453292;
        const double pitch = (EngineRand() % 45) * 0.017453292;
        const double push = static_cast<float>(EngineRand()) / 32767.0f * 5.5 + 0.5;
        const double recordYaw = (EngineRand() % 360) * 0.017453292;
        ExpectNear(spark.position, position, 0.0f);
        EXPECT_NEAR(spark.velocity.x, velocity.x + push * std::cos(yaw) * std::sin(pitch), 1e-5);
        EXPECT_NEAR(spark.velocity.y, velocity.y + push * std::sin(yaw) * std::sin(pitch), 1e-5);
        EXPECT_EQ(spark.velocity.z, velocity.z);
        ExpectNear(spark.parameterVector,
                   {share * velocity.x, share * velocity.y, share * velocity.z - 9.8f}, 1e-5f);
        EXPECT_FLOAT_EQ(spark.thirdParameter, size);
        EXPECT_EQ(spark.secondParameter, 0.0f);
        EXPECT_EQ(spark.firstParameter, 1.0f);
        EXPECT_EQ(spark.flag, 1);
        EXPECT_EQ(spark.secondFlag, 1);
        EXPECT_NEAR(spark.yaw, recordYaw, 1e-6);
        EXPECT_EQ(spark.chain, nullptr);
        EXPECT_EQ(spark.object.Get(), nullptr);
    }
}

// A car driven at 10 into a static wall: the kit's contact reaches the
// handler, which dents the front of the car and sets its contact flag.
TEST_F(CollisionResponseTest, ACarDrivenIntoAWallIsDentedThroughTheKit)
{
    std::vector<CPRenderVertex> front;
    for (const float x : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
        for (const float z : {-0.5f, 0.0f, 0.5f})
            front.push_back(BodyVertex(x, -2.0f, z));
    TestCar car(world, kCarPlace, front);
    PhysicalObject wall("wall");
    // The negative mass gives the wall an animated body, which the car cannot push away. The wall
    // is 1 thick around y = -3, so its near face lies at -2.5, half a unit from the car's front at
    // -2.
    wall.WithBox(10.0f, 1.0f, 4.0f, -1.0f);
    wall.object->SetPosition(0.0f, -3.0f, 0.0f);
    world.AddObject(wall.object.get(), true, CPPhysicsWorld::kWorldMaterial);
    world.RegisterObject(car.car.get());
    runtime.TaskList().AddTask(&world);
    level.SetCameraTarget(car.car.get());
    car.SetVelocity({0.0f, -10.0f, 0.0f});

    // At speed 10 the gap of 0.5 takes 0.05 s, or three frames. Thirty frames only bound the loop
    // in case no contact comes.
    for (int frame = 0; frame < 30 && !car.car->HasContact(); ++frame)
        RunFrame(1.0f / 60.0f);
    ASSERT_TRUE(car.car->HasContact());
    EXPECT_GT(car.Dents(), 0.0f);
    int dented = 0;
    for (const CPRenderVertex& vertex : car.visual->GetVertices())
        dented += vertex.diffuse == CPDeformableBody::kDentColour ? 1 : 0;
    EXPECT_GT(dented, 0);
    EXPECT_TRUE(slam->IsPlaying());
    EXPECT_TRUE(car.AllNormalsFinite());
    EXPECT_LT(car.car->GetPosition().y, 0.0f);
    // The front meets the wall when the car has moved to about -0.5, so this bound allows 0.3 for
    // overlap but not for driving through.
    EXPECT_GT(car.car->GetPosition().y, -0.8f) << "stopped by the wall";
}
} // namespace
