#include "core/kernel/error_text.h"

namespace kestrun {

std::string errorTextForm(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ArgumentError& e) {
    return std::string("Invalid argument(s): ") + e.what();
  } catch (const StateError& e) {
    return std::string("Bad state: ") + e.what();
  } catch (const Exception& e) {
    return std::string("Exception: ") + e.what();
  } catch (...) {
    return exceptionMessage(error);
  }
}

}  // namespace kestrun
