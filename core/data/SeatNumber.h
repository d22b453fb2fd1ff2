#pragma once
// The data manager takes seats as seat numbers, or as any seat object that carries its number in
// `PlayerId` (the table's CardPlayer), by reference or pointer; a null pointer is "no seat" (-1).
#include <concepts>
#include <type_traits>

template <class S>
concept SeatObject = requires(const S& s) {
    { s.PlayerId } -> std::convertible_to<int>;
};

template <class S>
concept SeatArg = SeatObject<std::remove_cvref_t<S>> ||
                  (std::is_pointer_v<std::remove_cvref_t<S>> &&
                   SeatObject<std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<S>>>>);

constexpr int kNoSeat = -1;

template <SeatArg S>
int SeatNumber(const S& seat) {
    if constexpr (std::is_pointer_v<std::remove_cvref_t<S>>) return seat ? static_cast<int>(seat->PlayerId) : kNoSeat;
    else return static_cast<int>(seat.PlayerId);
}
