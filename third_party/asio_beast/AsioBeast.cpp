// The compiled part of Asio and Beast for the whole build (see CMakeLists.txt).
#include <utility>  // before Asio (GCC 12, Boost 1.74)

#include <boost/asio/impl/src.hpp>
#include <boost/beast/src.hpp>
