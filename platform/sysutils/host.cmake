# The system's state and queries: drives, the current folder, attributes, volume case, the folder scan.
target_sources(platform_core PRIVATE
  CurrentFolder.h
  CurrentFolder.cpp
  Drives.h
  Drives.cpp
  DriveTable.h
  DriveTable.cpp
  SystemMountProbe.cpp
  FileAttributes.h
  FileAttributes.cpp
  FileKey.h
  FileKey.cpp
  FileNames.h
  FileNames.cpp
  FileUrls.h
  FileUrls.cpp
  FindFiles.h
  FindFiles.cpp
  HostAttributes.h
  HostAttributes.cpp
  MountTable.h
  MountTable.cpp
  VolumeInfo.h
  VolumeInfo.cpp
)
