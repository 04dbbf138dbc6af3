// The result of a run as JSON.
#include "result.h"

#include <algorithm>
#include <cstdio>

#include "text/stream.h"
#include "text/utf8.h"

namespace pindrel {

void PrintJson(const nlohmann::ordered_json& document) {
  const std::string text =
      document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  text::WriteUtf8(stdout, text, /*keep_utf8=*/true);
}

void Result::Take(void* context, const char* action, const char* subject, const char* before,
                  const char* after) {
  Result& result = *static_cast<Result*>(context);
  const std::string what = action;
  if (what == "run" || what == "open") {
    result.start_ = {what, subject};
    return;
  }
  const auto text = [](const char* t) { return t ? std::optional<std::string>(t) : std::nullopt; };
  auto& files = result.files_;
  const auto known = std::find_if(files.begin(), files.end(),
                                  [&](const File& file) { return file.path == subject; });
  if (known == files.end()) {
    files.push_back({subject, what, text(before), text(after)});
    return;
  }
  // A file touched twice (an entry hidden, then removed) is told as one change, from what was
  // there first to what is there last.
  if (what == "unchanged") return;
  if (what == "remove" && known->action == "write") {
    files.erase(known);  // made and gone again: nothing of it changed
    return;
  }
  if (known->action == "unchanged") known->before = text(before);
  // A file written and then replaced stays a "write", since the run itself made it. One replaced
  // and then removed becomes a "remove" that keeps its first before text.
  known->action = what == "replace" && known->action == "write" ? "write" : what;
  known->after = text(after);
}

void Result::Read(const std::wstring& key, const std::optional<std::wstring>& value) {
  values_.emplace_back(text::EncodeUtf8(key),
                       value ? std::optional(text::EncodeUtf8(*value)) : std::nullopt);
}

// Any action but "unchanged" counts, "make folder" too. A file written and then removed does not,
// as Take has dropped its record.
bool Result::Changed() const {
  return std::any_of(files_.begin(), files_.end(),
                     [](const File& file) { return file.action != "unchanged"; });
}

nlohmann::ordered_json Result::Document(
    const std::vector<std::pair<std::string, std::string>>& fields, int status) const {
  using Json = nlohmann::ordered_json;
  const auto text = [](const std::optional<std::string>& t) { return t ? Json(*t) : Json(); };
  Json document = Json::object();
  for (const auto& [name, value] : fields) document[name] = value;
  document["status"] = status;
  document["changed"] = Changed();
  Json values = Json::object();
  // A key read twice keeps its first place and takes the last value; one not found becomes null.
  for (const auto& [key, value] : values_) values[key] = text(value);
  document["values"] = values;
  Json files = Json::array();
  for (const File& file : files_) {
    files.push_back({{"file", file.path},
                     {"action", file.action},
                     {"before", text(file.before)},
                     {"after", text(file.after)}});
  }
  document["files"] = files;
  // The nested braces make an object with one member, the action as its key, not an array.
  if (start_) document["starts"] = {{start_->first, start_->second}};
  return document;
}

}  // namespace pindrel
