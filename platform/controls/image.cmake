# The picture control.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TImage.h
  ${CMAKE_CURRENT_LIST_DIR}/TImage.cpp
)
