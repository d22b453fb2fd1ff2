#pragma once

namespace engine::detail {

// Freed blocks are kept for reuse only without the address sanitizer, which must see each
// object's own life to catch a use after free.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kKeepFreedBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kKeepFreedBlocks = false;
#else
inline constexpr bool kKeepFreedBlocks = true;
#endif
#else
inline constexpr bool kKeepFreedBlocks = true;
#endif

}  // namespace engine::detail
