// The identification dialogue's questions and result lines, word for word.
#pragma once

namespace identification {

// Questions, each the whole message of one yes/no box.
inline constexpr const char* kBurnsQuickly = "Горит быстро?";
inline constexpr const char* kThreadsFromMelt = "Из расплава можно вытянуть нити?";
inline constexpr const char* kSmellWhenBurning = "При горении ощущается запах?";
// The spelling "Расстворяется" is the program's own and stays as it is.
inline constexpr const char* kDissolvesInAcetone = "Расстворяется в ацетоне?";

// Result lines: the fibre's number, a full stop, a space and its name.
inline constexpr const char* kCotton = "1. Хлопок";
inline constexpr const char* kWool = "2. Шерсть";
inline constexpr const char* kAcetate = "3. Ацетатное волокно";
inline constexpr const char* kKapron = "4. Капрон";
inline constexpr const char* kLavsan = "5. Лавсан";

}  // namespace identification
