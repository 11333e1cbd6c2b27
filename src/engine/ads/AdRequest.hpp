#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

// What a load asks the provider for. A default request is plain: no
// keywords, extras or targeting, which is all the game ever sends.
class AdRequest {
public:
    AdRequest& add_keyword(std::string keyword);
    AdRequest& add_extra(std::string key, std::string value);

    const std::vector<std::string>& keywords() const { return keywords_; }
    const std::map<std::string, std::string>& extras() const { return extras_; }
    bool is_plain() const { return keywords_.empty() && extras_.empty(); }

private:
    std::vector<std::string> keywords_;
    std::map<std::string, std::string> extras_;
};

} // namespace engine
