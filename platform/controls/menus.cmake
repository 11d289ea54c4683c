target_sources(platform PRIVATE
  ShortCut.h
  ShortCut.cpp
  TMenuItem.h
  TMenuItem.cpp
  TPopupMenu.h
  TPopupMenu.cpp
)
