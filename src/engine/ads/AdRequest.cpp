/*
 * Both methods return the request for chaining; repeated keywords are all kept, while a repeated
 * extra key takes the latest value.
 */
#include "engine/ads/AdRequest.hpp"

namespace engine {

AdRequest& AdRequest::add_keyword(std::string keyword) {
    keywords_.push_back(std::move(keyword));
    return *this;
}

AdRequest& AdRequest::add_extra(std::string key, std::string value) {
    extras_[std::move(key)] = std::move(value);
    return *this;
}

} // namespace engine
