/*
 * Registers NSError and builds its strings on demand from the stored domain, code and description.
 * description combines all three: domain "D", code 4 and text "x" give Error Domain=D Code=4 "x".
 */
#include "platform/foundation/NSError.h"

#include "platform/foundation/NSString.h"
#include "platform/objc/ClassBuilder.h"

Class NSError::objcClass() {
  static Class cls = objc::ClassBuilder<NSError, NSObject>("NSError")
                         .method<&NSError::domain>("domain")
                         .method<&NSError::code>("code")
                         .method<&NSError::localizedDescription>("localizedDescription")
                         .method<&NSError::description>("description")
                         .build();
  return cls;
}

// A C++ factory only: it is not registered as a class method, so runtime messages cannot reach it.
objc::Strong<NSError> NSError::errorWithDomain(const std::string& domain, long code, const std::string& description) {
  return objc::make<NSError>(domain, code, description);
}

objc::Strong<NSString> NSError::domain() const { return NSString::from(domain_); }
objc::Strong<NSString> NSError::localizedDescription() const { return NSString::from(description_); }
objc::Strong<NSString> NSError::description() const {
  return NSString::from("Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + description_ + "\"");
}
