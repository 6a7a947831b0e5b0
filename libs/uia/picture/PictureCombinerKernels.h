#pragma once
// Row kernels of the compositing operators, one set per instruction set.
// Internal to the picture code; PictureCombinerFunctors chooses among them.
#include <cstddef>
#include <cstdint>

namespace Lumo::UIA::PictureCombinerKernels {

// The single-precision value nearest to 1/255.
constexpr float kInv255 = 1.0f / 255.0f;

#define LUMO_PICTURE_KERNEL_SET(ns)                                                                \
    namespace ns {                                                                                 \
    void copySource(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t);       \
    void blendUsingAlpha(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t);  \
    void dyeUsingAlphaMask(std::uint32_t* d, const std::uint32_t* s, std::size_t n,                \
                           std::uint32_t dye);                                                     \
    }

LUMO_PICTURE_KERNEL_SET(Plain)
#if defined(__x86_64__) || defined(__i386__)
#define LUMO_PICTURE_X86_KERNELS 1
LUMO_PICTURE_KERNEL_SET(Sse2)
LUMO_PICTURE_KERNEL_SET(Avx2)
#endif
#undef LUMO_PICTURE_KERNEL_SET

} // namespace Lumo::UIA::PictureCombinerKernels
