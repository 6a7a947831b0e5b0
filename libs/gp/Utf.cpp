#include "gp/Utf.h"

#include <boost/locale/encoding_errors.hpp>
#include <boost/locale/encoding_utf.hpp>

namespace Lumo::GP {
namespace {

template <typename Out, typename In> std::basic_string<Out> convert(std::basic_string_view<In> in) {
    try {
        return boost::locale::conv::utf_to_utf<Out>(in.data(), in.data() + in.size(),
                                                    boost::locale::conv::stop);
    } catch (const boost::locale::conv::conversion_error&) {
        throw ConversionError();
    }
}

} // namespace

std::u16string Utf::toUtf16(std::string_view utf8) { return convert<char16_t>(utf8); }

std::string Utf::toUtf8(std::u16string_view utf16) { return convert<char>(utf16); }

std::u32string Utf::toUtf32(std::string_view utf8) { return convert<char32_t>(utf8); }

} // namespace Lumo::GP
