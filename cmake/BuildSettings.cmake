# Values that the deliverables fix at build time.
set(KLIPO_HOST_BUNDLE_ID "com.tessaly.client" CACHE STRING
    "Bundle identifier of the host application")
set(KLIPO_WEB_PROFILE_BASE "https://twitter.com/" CACHE STRING
    "Address of the Twitter service's web profile pages, up to the slash before a screen name")
set(KLIPO_SHARE_LINK "https://github.com/Nimb0Fern/TessalyKlipo" CACHE STRING
    "The link attached to the share sheet")
# Google's published test banner unit: it serves test ads only.
set(KLIPO_AD_UNIT_ID "ca-app-pub-3940256099942544/2934735716" CACHE STRING
    "The advertising unit identifier of the settings pane's banner")
set(KLIPO_COMMUNITY_DOMAIN "reddit.com" CACHE STRING
    "The community site's web domain, in the label of the second redirect switch")
set(KLIPO_CREDITS_TEXT "TessalyKlipo (c) 2026 Nimb0Fern\\nAll rights reserved.\\n\\nProgressHUD by the TessalyKlipo team" CACHE STRING
    "The credits footer of the settings pane (four lines, the third empty)")
