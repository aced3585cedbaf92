/*
 * Declares NSError, whose three fields are fixed at construction and read back through accessors;
 * the string accessors return new NSString objects built from the stored std::string values.
 */
#pragma once
// An error: a domain, a code and a description.

#include "platform/objc/Object.h"

#include <string>

class NSString;

class NSError : public NSObject {
  OBJC_CLASS(NSError);

  NSError(std::string domain, long code, std::string description)
      : domain_(std::move(domain)), code_(code), description_(std::move(description)) {}

  static objc::Strong<NSError> errorWithDomain(const std::string& domain, long code, const std::string& description);

  objc::Strong<NSString> domain() const;
  long code() const { return code_; }
  objc::Strong<NSString> localizedDescription() const;
  objc::Strong<NSString> description() const;

 private:
  std::string domain_;
  long code_;
  std::string description_;
};
