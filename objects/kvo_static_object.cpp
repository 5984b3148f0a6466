// The object factory hook.
#include "objects/kvo_static_object.h"

KVO_Object_Factory& kvo_object_factory() {
  static KVO_Object_Factory factory;
  return factory;
}
