# Values that the deliverables fix at build time.
set(KLIPO_HOST_BUNDLE_ID "com.tessaly.client" CACHE STRING
    "Bundle identifier of the host application")
