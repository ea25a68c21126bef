#pragma once
// Writes a car's XML description from code: top-level elements ("physics",
// "camera", "render", ...) with nested elements reached by "/"-separated
// paths, each with its attributes in the order set. FourWheelCar gives a
// complete description of a car with four wheels that tests change key by
// key.

#include <string>
#include <utility>
#include <vector>

class CarDescriptionBuilder
{
public:
    // Every key of the car model set to a value of its own, four wheels.
    static CarDescriptionBuilder FourWheelCar();

    // Sets the attribute of the element at `path` ("physics/geometry/wheels"),
    // making the elements on the way.
    CarDescriptionBuilder& Set(const std::string& path, const std::string& attribute,
                               const std::string& value);
    // Takes the attribute out; the element stays.
    CarDescriptionBuilder& Remove(const std::string& path, const std::string& attribute);
    // Takes out the element at `path` with everything below it.
    CarDescriptionBuilder& RemoveElement(const std::string& path);

    // The description as XML text.
    std::string Text() const;

private:
    struct Element
    {
        std::string path;
        std::vector<std::pair<std::string, std::string>> attributes;
    };

    Element& At(const std::string& path);

    std::vector<Element> m_elements; // parents before their children
};
