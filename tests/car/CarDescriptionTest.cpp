/*
 * Checks how the text of a car's XML description becomes a CPCarDescription: which values are
 * taken, which default holds when a key is missing, unreadable or refused, and when a refusal is
 * noted in refusedKeys. The tests start from the car that CarDescriptionBuilder::FourWheelCar
 * gives, set or remove single keys, and send the text through ReadCar and ReadText to
 * CPCarDescription::Read. The table kFloatKeys drives the tests that go over the float keys, so a
 * value changed in the builder or a default changed in the class has to change there too.
 */
#include "car/PCarDescription.h"

#include "tests/core/CommaLocale.h"
#include "tests/support/CarDescriptionBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The result of Parse is not looked at: a text without elements, such as "", still goes to Read,
// which then has to fall back on the defaults. The document is destroyed on return, so a test sees
// only what the description itself holds.
CPCarDescription ReadText(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    return CPCarDescription::Read(document);
}

CPCarDescription ReadCar(const CarDescriptionBuilder& car)
{
    return ReadText(car.Text());
}

// A float key of the description: where it is, the value FourWheelCar gives
// it, its default and its field.
struct FloatKeyCase
{
    // Element names from the root down, joined by slashes. With a colon and the attribute they
    // make the form in which refusedKeys names a key.
    const char* path;
    const char* attribute;
    // Differs from byDefault in every row, so a key that was not read cannot pass as read. No two
    // rows share a written value either, so two keys that swap their fields are caught.
    float written;
    float byDefault;
    // A pointer to member: `car.*key.field` picks the same field out of whichever description it
    // is applied to, so one row serves a full car, an empty one and a default one.
    float CPCarDescription::*field;
};

// The attribute alone does not identify a key: "front" and "back" stand under both friction and
// acceleration. The tests compare these floats exactly, without a tolerance.
const FloatKeyCase kFloatKeys[] = {
    {"physics/geometry/wheels", "x", 0.25f, 0.0f, &CPCarDescription::sensorX},
    {"physics/geometry/wheels", "y", 0.4f, 0.0f, &CPCarDescription::mountHeight},
    {"physics/geometry/wheels", "length", 1.25f, 1.5f, &CPCarDescription::length},
    {"physics/geometry/wheels", "radius", 0.45f, 0.5f, &CPCarDescription::radius},
    {"physics/geometry/wheels", "front_min_radius", 0.2f, 0.0f, &CPCarDescription::frontMinRadius},
    {"physics/geometry/wheels", "back_min_radius", 0.3f, 0.0f, &CPCarDescription::backMinRadius},
    {"physics/geometry/wheels", "width", 0.35f, 0.0f, &CPCarDescription::width},
    {"physics/params/wheels", "spring1", 141.0f, 140.0f, &CPCarDescription::spring1},
    {"physics/params/wheels", "spring2", 152.0f, 150.0f, &CPCarDescription::spring2},
    {"physics/params/wheels", "damping", 163.0f, 150.0f, &CPCarDescription::damping},
    {"physics/params/speed", "max_front_speed", 31.0f, 30.0f, &CPCarDescription::maxFrontSpeed},
    {"physics/params/speed", "max_rear_speed", 16.0f, 15.0f, &CPCarDescription::maxRearSpeed},
    {"physics/params/friction", "front", 101.0f, 100.0f, &CPCarDescription::frictionFront},
    {"physics/params/friction", "back", 241.0f, 240.0f, &CPCarDescription::frictionBack},
    {"physics/params/friction", "slide", 0.8f, 0.9f, &CPCarDescription::slide},
    {"physics/params/acceleration", "front", 102.0f, 100.0f, &CPCarDescription::accelerationFront},
    {"physics/params/acceleration", "back", 103.0f, 100.0f, &CPCarDescription::accelerationBack},
    {"physics/params/acceleration", "brake", 104.0f, 100.0f, &CPCarDescription::brake},
    {"physics/params/inertion", "yaw", 0.05f, 0.0f, &CPCarDescription::yaw},
    {"physics/params/inertion", "pitch", 0.15f, 0.1f, &CPCarDescription::pitch},
};

} // namespace

TEST(CarDescription, ReadsEveryKey)
{
    // These three keys are not in the float table, so they get values here that differ from their
    // defaults of false, 4 and kFree.
    const CPCarDescription car = ReadCar(CarDescriptionBuilder::FourWheelCar()
                                             .Set("physics", "debug", "true")
                                             .Set("physics/geometry/wheels", "count", "6")
                                             .Set("physics/geometry/wheels", "fixed", "max"));
    for (const FloatKeyCase& key : kFloatKeys)
        EXPECT_EQ(car.*key.field, key.written) << key.path << ":" << key.attribute;
    EXPECT_EQ(car.wheelCount, 6);
    EXPECT_EQ(car.fixed, CPSuspensionFix::kMax);
    EXPECT_TRUE(car.debug);
    EXPECT_EQ(car.shadowName, "jeep_shadow");
    // Stops the test when there are no command values, since reading through an empty optional
    // below would be undefined.
    ASSERT_TRUE(car.commandValues.has_value());
    EXPECT_EQ(car.commandValues->angle, 12.5f);
    EXPECT_EQ(car.commandValues->fovDiv, 3.0f);
    EXPECT_EQ(car.commandValues->accelFront, 1.5f);
    EXPECT_EQ(car.commandValues->accelBack, 2.25f);
    EXPECT_EQ(car.commandValues->speedFront, 40.0f);
    EXPECT_EQ(car.commandValues->speedBack, -7.125f);
    // The values of the full car must themselves lie within the allowed ranges; one that did not
    // would show up here.
    EXPECT_TRUE(car.refusedKeys.empty());
}

TEST(CarDescription, EachMissingKeyKeepsItsDefault)
{
    // One key is removed at a time while its neighbours stay, so each default is tested with the
    // element around it still present.
    for (const FloatKeyCase& key : kFloatKeys)
    {
        const CPCarDescription car =
            ReadCar(CarDescriptionBuilder::FourWheelCar().Remove(key.path, key.attribute));
        EXPECT_EQ(car.*key.field, key.byDefault) << key.path << ":" << key.attribute;
    }
    // Here the elements are missing as well, not just one attribute, so looking up a whole path
    // has to end in the default too.
    const CPCarDescription empty = ReadText("");
    for (const FloatKeyCase& key : kFloatKeys)
        EXPECT_EQ(empty.*key.field, key.byDefault) << key.path << ":" << key.attribute;
    EXPECT_EQ(empty.wheelCount, 4);
    EXPECT_EQ(empty.fixed, CPSuspensionFix::kFree);
    EXPECT_FALSE(empty.debug);
    EXPECT_EQ(empty.shadowName, "");
    EXPECT_FALSE(empty.commandValues.has_value());
}

TEST(CarDescription, OnlyATwoWheelCountKeepsEveryOtherDefault)
{
    const CPCarDescription car =
        ReadText(R"(<physics><geometry><wheels count="2"/></geometry></physics>)");
    // The expected values come from a default-constructed object instead of the table, which ties
    // what Read leaves alone to the class's own initial values.
    const CPCarDescription defaults;
    EXPECT_EQ(car.wheelCount, 2);
    for (const FloatKeyCase& key : kFloatKeys)
        EXPECT_EQ(car.*key.field, defaults.*key.field) << key.attribute;
}

TEST(CarDescription, FixedIsComparedWithoutRegardToCaseAndDebugExactly)
{
    // "minimum" begins with "min" but gives kFree: the whole word has to match, not its beginning.
    const struct
    {
        const char* fixed;
        CPSuspensionFix expected;
    } fixes[] = {{"MAX", CPSuspensionFix::kMax},
                 {"max", CPSuspensionFix::kMax},
                 {"mIn", CPSuspensionFix::kMin},
                 {"minimum", CPSuspensionFix::kFree},
                 {"", CPSuspensionFix::kFree}};
    for (const auto& c : fixes)
        EXPECT_EQ(ReadCar(CarDescriptionBuilder::FourWheelCar().Set("physics/geometry/wheels",
                                                                    "fixed", c.fixed))
                      .fixed,
                  c.expected)
            << c.fixed;
    const struct
    {
        const char* debug;
        bool expected;
    } debugs[] = {{"true", true}, {"True", false}, {"TRUE", false}, {"1", false}};
    for (const auto& c : debugs)
        EXPECT_EQ(
            ReadCar(CarDescriptionBuilder::FourWheelCar().Set("physics", "debug", c.debug)).debug,
            c.expected)
            << c.debug;
    EXPECT_FALSE(ReadCar(CarDescriptionBuilder::FourWheelCar().Remove("physics", "debug")).debug);
}

TEST(CarDescription, WheelCountsOutsideTheWheelTableAreRefused)
{
    // The number is cut toward zero, so "2.7" gives 2 and "-0.5" gives 0, both allowed. The range
    // has to be tested before the conversion to int, because 1e300 and -2147483649 do not fit in
    // one and converting them would be undefined. Texts that give no finite number keep the
    // default 4 without a note in refusedKeys.
    const struct
    {
        const char* count;
        int expected;
        bool refused;
    } cases[] = {{"0", 0, false},   {"8", 8, false},   {"2.7", 2, false},  {"-0.5", 0, false},
                 {"9", 4, true},    {"-1", 4, true},   {"1e300", 4, true}, {"-2147483649", 4, true},
                 {"nan", 4, false}, {"inf", 4, false}, {"many", 4, false}};
    for (const auto& c : cases)
    {
        const CPCarDescription car = ReadCar(
            CarDescriptionBuilder::FourWheelCar().Set("physics/geometry/wheels", "count", c.count));
        EXPECT_EQ(car.wheelCount, c.expected) << c.count;
        EXPECT_EQ(car.refusedKeys.size(), c.refused ? 1u : 0u) << c.count;
    }
}

// Values no car can have are refused with the key noted, and the default
// holds; the edges of the ranges are taken.
TEST(CarDescription, ValuesOutsideTheirPhysicalRangesAreRefused)
{
    // Zero is refused for a radius or a top speed but taken for a spring. The large values 1e20,
    // 1e30 and 3e38 all fit in a float, whose largest value is about 3.4e38, so it is the range
    // and not an overflow that refuses them.
    const struct
    {
        const char* path;
        const char* attribute;
        const char* text;
        float CPCarDescription::*field;
        bool refused;
    } cases[] = {
        {"physics/geometry/wheels", "radius", "0", &CPCarDescription::radius, true},
        {"physics/geometry/wheels", "radius", "-0.5", &CPCarDescription::radius, true},
        {"physics/geometry/wheels", "length", "1e30", &CPCarDescription::length, true},
        {"physics/params/wheels", "spring1", "3e38", &CPCarDescription::spring1, true},
        {"physics/params/wheels", "damping", "-5", &CPCarDescription::damping, true},
        {"physics/params/speed", "max_front_speed", "1000", &CPCarDescription::maxFrontSpeed, true},
        {"physics/params/speed", "max_rear_speed", "0", &CPCarDescription::maxRearSpeed, true},
        {"physics/params/friction", "slide", "1.5", &CPCarDescription::slide, true},
        {"physics/params/acceleration", "front", "1e20", &CPCarDescription::accelerationFront,
         true},
        {"physics/params/speed", "max_front_speed", "100", &CPCarDescription::maxFrontSpeed, false},
        {"physics/params/friction", "slide", "1", &CPCarDescription::slide, false},
        {"physics/params/wheels", "spring2", "0", &CPCarDescription::spring2, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + ":" + c.attribute + "=" + c.text);
        const CPCarDescription car =
            ReadCar(CarDescriptionBuilder::FourWheelCar().Set(c.path, c.attribute, c.text));
        if (c.refused)
        {
            EXPECT_EQ(car.*c.field, CPCarDescription().*c.field);
            // Comparing the whole list shows that the refused key is noted once and that no other
            // key was refused along with it.
            EXPECT_EQ(car.refusedKeys,
                      std::vector<std::string>{std::string(c.path) + ":" + c.attribute});
        }
        else
        {
            // The accepted rows hold whole numbers, so std::stof gives the same result whatever
            // the decimal sign of the locale.
            EXPECT_EQ(car.*c.field, std::stof(c.text));
            EXPECT_TRUE(car.refusedKeys.empty());
        }
    }
}

TEST(CarDescription, NumbersAreReadAsTheXmlLibraryReadsThemButOnlyFinite)
{
    // Leading blanks are skipped and reading stops at the first character that does not fit, so
    // "7abc" gives 7. 1e39 is beyond the largest float and leaves the default 140, while 1e-50 is
    // merely too small: it rounds to 0, which is an allowed spring value.
    const struct
    {
        const char* text;
        float expected;
    } cases[] = {{" 12.5", 12.5f}, {"+3", 3.0f},      {"7abc", 7.0f},  {"0.25e1", 2.5f},
                 {"abc", 140.0f},  {"", 140.0f},      {"inf", 140.0f}, {"-nan", 140.0f},
                 {"1e39", 140.0f}, {"-1e39", 140.0f}, {"1e-50", 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadCar(CarDescriptionBuilder::FourWheelCar().Set("physics/params/wheels",
                                                                    "spring1", c.text))
                      .spring1,
                  c.expected)
            << '"' << c.text << '"';
}

TEST(CarDescription, CommandValuesNeedTheAngleAndDefaultToZero)
{
    // The angle alone decides whether there are command values: without it the optional stays
    // empty although the other keys are present.
    EXPECT_FALSE(
        ReadCar(CarDescriptionBuilder::FourWheelCar().Remove("physics/params/speed", "angle"))
            .commandValues.has_value());
    // With the angle kept, each missing value becomes 0, while accelFront and speedBack, whose
    // neighbours were removed, still hold what was written.
    const CPCarDescription car = ReadCar(CarDescriptionBuilder::FourWheelCar()
                                             .RemoveElement("camera")
                                             .Remove("physics/params/acceleration", "accel_back")
                                             .Remove("physics/params/acceleration", "speed_front"));
    ASSERT_TRUE(car.commandValues.has_value());
    EXPECT_EQ(car.commandValues->angle, 12.5f);
    EXPECT_EQ(car.commandValues->fovDiv, 0.0f);
    EXPECT_EQ(car.commandValues->accelFront, 1.5f);
    EXPECT_EQ(car.commandValues->accelBack, 0.0f);
    EXPECT_EQ(car.commandValues->speedFront, 0.0f);
    EXPECT_EQ(car.commandValues->speedBack, -7.125f);
}

TEST(CarDescription, NumbersKeepTheirPointInACommaLocale)
{
    // Has to be made before the car is read, as the locale counts at that moment. A reader that
    // followed a comma locale would stop at the point in "0.8" and give 0.
    const CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no comma locale on this system";
    EXPECT_EQ(ReadCar(CarDescriptionBuilder::FourWheelCar()).slide, 0.8f);
}
