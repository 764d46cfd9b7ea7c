/*
 * Splits a multipart/form-data body into named parts held in memory. MultipartBody::parse() takes
 * the boundary from the content type, then goes from one boundary to the next, giving each header
 * block to readHeaders() and copying the bytes after it as data. parameter() serves both the
 * content type and Content-Disposition. Parsing is all or nothing: one malformed part refuses the
 * whole body, with the reason in why.
 */
#include "server/protocol/Multipart.h"

#include <algorithm>
#include <cctype>

namespace qs {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower() is undefined for negative values, hence the cast to unsigned char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool fail(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}

// The value of `key=` among the ";"-separated parameters after the first
// item, quoted (with backslash escapes) or not; a quoted value may hold ';'.
std::optional<std::string> parameter(std::string_view header, std::string_view key) {
  // Starting at the first ';' skips the leading item, such as "form-data".
  size_t pos = header.find(';');
  while (pos != std::string_view::npos && pos < header.size()) {
    ++pos;
    while (pos < header.size() && (header[pos] == ' ' || header[pos] == '\t')) ++pos;
    // Whichever of '=' and ';' comes first tells a parameter with a value from one without. If
    // neither is left, no further value can follow.
    const size_t eq = header.find_first_of("=;", pos);
    if (eq == std::string_view::npos) return std::nullopt;
    if (header[eq] == ';') {  // a parameter without a value
      pos = eq;
      continue;
    }
    const std::string name = lower(trim(header.substr(pos, eq - pos)));
    std::string value;
    size_t i = eq + 1;
    while (i < header.size() && header[i] == ' ') ++i;
    if (i < header.size() && header[i] == '"') {
      bool closed = false;
      for (++i; i < header.size(); ++i) {
        // A backslash makes the next character literal, so "a\"b" in quotes reads as a"b and the
        // inner quote does not end the value.
        if (header[i] == '\\' && i + 1 < header.size()) {
          value.push_back(header[++i]);
        } else if (header[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          value.push_back(header[i]);
        }
      }
      if (!closed) return std::nullopt;
      // The search resumes behind the closing quote, so a ';' inside the quotes does not split the
      // value.
      pos = header.find(';', i);
    } else {
      const size_t end = header.find(';', i);
      value = std::string(trim(header.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i)));
      pos = end;
    }
    // The name was lower-cased, so key must be given in lower case. The first match wins.
    if (name == key) return value;
  }
  return std::nullopt;
}

bool readHeaders(std::string_view block, MultipartPart& part, std::string* why) {
  bool named = false;
  // The type a part has when it sends no Content-Type of its own.
  part.contentType = "text/plain";
  size_t pos = 0;
  while (pos < block.size()) {
    size_t eol = block.find("\r\n", pos);
    if (eol == std::string_view::npos) eol = block.size();
    const std::string_view line = block.substr(pos, eol - pos);
    // After the last line this lies beyond the block's end, which stops the loop.
    pos = eol + 2;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return fail(why, "a part header line has no ':'");
    const std::string name = lower(trim(line.substr(0, colon)));
    const std::string_view value = trim(line.substr(colon + 1));
    if (name == "content-disposition") {
      if (lower(value.substr(0, value.find(';'))) != "form-data") return fail(why, "a part is not form-data");
      auto field = parameter(value, "name");
      if (!field || field->empty()) return fail(why, "a part has no name");
      part.name = *field;
      // Stays without a value for a part that names no file.
      part.filename = parameter(value, "filename");
      named = true;
    } else if (name == "content-type") {
      part.contentType = lower(value);
    }
  }
  return named || fail(why, "a part has no Content-Disposition");
}

}  // namespace

// Only the media type and the parameter name ignore case; the boundary keeps its own, since it
// must match the body byte for byte.
std::optional<std::string> MultipartBody::boundaryOf(std::string_view contentType) {
  if (lower(trim(contentType.substr(0, contentType.find(';')))) != "multipart/form-data") return std::nullopt;
  auto b = parameter(contentType, "boundary");
  if (!b || b->empty() || b->size() > 70) return std::nullopt;
  return b;
}

std::optional<MultipartBody> MultipartBody::parse(std::string_view contentType, std::string_view body,
                                                  std::string* why) {
  const auto boundary = boundaryOf(contentType);
  if (!boundary) {
    fail(why, "the content type must be multipart/form-data with a boundary");
    return std::nullopt;
  }
  const std::string dash = "--" + *boundary;
  // The CRLF before a boundary belongs to the delimiter, so it does not end up in the part's data.
  const std::string delimiter = "\r\n" + dash;
  // The first boundary line starts the body (a preamble before it is skipped).
  size_t pos = body.rfind(dash, 0) == 0 ? 0 : body.find(delimiter);
  if (pos == std::string_view::npos) {
    fail(why, "the body holds no boundary");
    return std::nullopt;
  }
  // Position 0 can also mean a body that opens with CRLF and then the boundary, so the test for a
  // bare boundary is repeated to skip the right length.
  pos += (pos == 0 && body.rfind(dash, 0) == 0) ? dash.size() : delimiter.size();
  MultipartBody out;
  for (;;) {
    // Anything behind the closing boundary is ignored, and a body made of that boundary alone
    // gives no parts.
    if (body.substr(pos, 2) == "--") return out;  // the closing boundary
    if (body.substr(pos, 2) != "\r\n") {
      fail(why, "a boundary line is not followed by CRLF");
      return std::nullopt;
    }
    pos += 2;
    const size_t headersEnd = body.find("\r\n\r\n", pos);
    if (headersEnd == std::string_view::npos || headersEnd - pos > kMaxHeaderBytes) {
      fail(why, "a part's headers do not end within 1 KB");
      return std::nullopt;
    }
    MultipartPart part;
    if (!readHeaders(body.substr(pos, headersEnd - pos), part, why)) return std::nullopt;
    const size_t dataStart = headersEnd + 4;
    // With boundary b, the text "hi" followed by CRLF and "--b--" gives the data "hi"; the loop
    // then meets the closing "--".
    const size_t next = body.find(delimiter, dataStart);
    if (next == std::string_view::npos) {
      fail(why, "the body ends inside a part");
      return std::nullopt;
    }
    part.data = std::string(body.substr(dataStart, next - dataStart));
    // Checked before the part is added, so exactly kMaxParts parts are still accepted.
    if (out.parts.size() == kMaxParts) {
      fail(why, "more than 16 parts");
      return std::nullopt;
    }
    out.parts.push_back(std::move(part));
    pos = next + delimiter.size();
  }
}

// Returns the first part of that name, or null. The pointer leads into parts and holds only while
// this body lives unchanged.
const MultipartPart* MultipartBody::find(std::string_view name) const {
  auto it = std::find_if(parts.begin(), parts.end(), [&](const MultipartPart& p) { return p.name == name; });
  return it == parts.end() ? nullptr : &*it;
}

}  // namespace qs
