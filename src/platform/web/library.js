// Calls of the browser build that the toolchain's own library answers in a
// way the game cannot use.
mergeInto(LibraryManager.library, {
  // The browser's file systems take no hard links; say so as a file system
  // without them does, so that the progress file keeps its older backup.
  __syscall_linkat__nothrow: true,
  __syscall_linkat__proxy: false,
  __syscall_linkat: function(olddirfd, oldpath, newdirfd, newpath, flags) {
    return -{{{ cDefine('EPERM') }}};
  },

  // Where the page's own functions are asked for from C++.
  lanerush_open_address: function(url) {
    return window.open(UTF8ToString(url), '_blank') ? 1 : 0;
  },
  lanerush_screen_angle: function() {
    const angle = (screen.orientation && screen.orientation.angle) || window.orientation || 0;
    return angle | 0;
  },
  // SDL's audio calls these, which only the toolchain's own copy of SDL brings in.
  lanerush_keep_files__deps: ['$autoResumeAudioContext', '$dynCall'],
  lanerush_keep_files: function() {
    if (Module.lanerushKeepFiles) Module.lanerushKeepFiles();
  },
});
