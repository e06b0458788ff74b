#pragma once

#include <cstdint>
#include <string>

namespace tavrik {

// Which picture the photo screen shows.
enum class PhotoType : std::int32_t { OneWatermelon = 0, TwoWatermelon = 1, Combo = 2, Random = 3 };

// The user data of the photo screen. photoName is passed as "name" by every caller and unused.
struct PhotoData {
    PhotoData(std::string name, PhotoType type) : photoName(std::move(name)), photoType(type) {}

    std::string photoName;
    PhotoType photoType = PhotoType::Random;
};

}  // namespace tavrik
