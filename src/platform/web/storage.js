// Progress in the browser. The game keeps its files in /save, a folder in
// memory; this copies them to the browser's database (the same one and the
// same records as the toolchain's IDBFS, so older pages' saves still load).
//
// One page of an origin at a time owns the progress (a Web Lock): another
// says the game is open elsewhere and offers to play there; taking over asks
// the owner to save, stop and let go. A write counts as saved only when the
// database confirms it. A database that fails, is blocked or does not answer
// is said on the screen and tried again; a start that could not read the
// stored progress never writes over it.
(function () {
  'use strict';
  const folder = '/save';
  const database = { name: '/save', version: 21, store: 'FILE_DATA' };
  const lockName = 'lanerush-progress';
  const answerWithin = 4000; // ms the database may take before the game starts anyway
  const retryFirst = 2000, retryMost = 30000;
  const takeWithin = 5000; // ms an owner has to save and let go before it is overruled
  const takeFlag = 'lanerush-take';

  const state = {
    owner: false,
    readable: false, // the stored progress was read: writing cannot lose any
    failing: '',     // why saving does not work now, or ''
    db: null,
    // path -> the file last confirmed, by its node and modification time: a
    // save replaces the file with a new node, so two saves within the same
    // millisecond still differ.
    written: new Map(),
    writing: null,      // the write under way
    again: false,
    retryIn: retryFirst,
    retryTimer: 0,
    confirmed: 0,       // writes the database confirmed (for tests)
    said: '',
  };
  Module.lanerushStorage = state;

  // --- What the player is told -------------------------------------------

  let line = null, cover = null;
  function element(id, css) {
    let node = document.getElementById(id);
    if (!node) {
      node = document.createElement('div');
      node.id = id;
      node.style.cssText = css;
      document.body.appendChild(node);
    }
    return node;
  }

  function say(text, forMs) {
    state.said = text;
    line = line || element('saving',
      'position:fixed;left:50%;top:max(8px,env(safe-area-inset-top));transform:translateX(-50%);' +
      'max-width:90vw;padding:6px 14px;border-radius:8px;background:rgba(120,20,20,.85);' +
      'font:bold 15px sans-serif;text-align:center;pointer-events:none;z-index:20;');
    line.textContent = text;
    line.style.display = text ? 'block' : 'none';
    line.style.background = state.failing ? 'rgba(120,20,20,.85)' : 'rgba(20,90,40,.85)';
    clearTimeout(say.timer);
    if (forMs) say.timer = setTimeout(() => { if (state.said === text) say(''); }, forMs);
  }

  function notSaving(why) {
    state.failing = why;
    say('Progress is not being saved: ' + why + '. Trying again…');
  }

  function savingAgain() {
    if (!state.failing) return;
    state.failing = '';
    say('Progress is saved again.', 5000);
  }

  // A full-screen message with one button.
  function offer(text, button, onPress) {
    cover = cover || element('elsewhere',
      'position:fixed;inset:0;display:none;flex-direction:column;align-items:center;' +
      'justify-content:center;gap:24px;background:#0e1d3a;text-align:center;z-index:30;padding:24px;');
    cover.textContent = '';
    const words = document.createElement('div');
    words.textContent = text;
    cover.appendChild(words);
    if (button) {
      const press = document.createElement('button');
      press.textContent = button;
      press.style.cssText = 'font:bold 22px sans-serif;min-width:200px;min-height:56px;border:0;' +
        'border-radius:12px;background:#37b956;color:#fff;';
      press.addEventListener('click', (event) => { event.stopPropagation(); onPress(); });
      cover.appendChild(press);
    }
    cover.style.display = 'flex';
  }

  function withdraw() { if (cover) cover.style.display = 'none'; }

  function why(error) {
    const name = error && error.name;
    if (name === 'QuotaExceededError') return 'the browser\'s storage is full';
    if (name === 'InvalidStateError' || name === 'TransactionInactiveError') return 'the browser closed its database';
    if (name === 'VersionError') return 'a newer version of the game holds the browser\'s database';
    if (error === 'blocked') return 'another tab of the game holds the browser\'s database';
    if (error === 'timeout') return 'the browser\'s database does not answer';
    if (error === 'closed') return 'the browser closed its database';
    if (error === 'versionchange') return 'another tab of the game is changing the browser\'s database';
    if (error === 'absent') return 'this browser keeps no storage for the page';
    return 'the browser\'s database failed (' + (name || error) + ')';
  }

  // --- The database ---------------------------------------------------------

  // Fails with 'timeout' when the database does not answer in time, and says
  // 'blocked' where the browser reports why.
  function open() {
    if (state.db) return Promise.resolve(state.db);
    return new Promise((resolve, reject) => {
      let blocked = false;
      const timer = setTimeout(() => reject(blocked ? 'blocked' : 'timeout'), answerWithin);
      let request;
      try {
        if (!window.indexedDB) throw 'absent';
        request = indexedDB.open(database.name, database.version);
      } catch (error) {
        clearTimeout(timer);
        reject(error);
        return;
      }
      request.onblocked = () => { blocked = true; };
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(database.store)) {
          db.createObjectStore(database.store).createIndex('timestamp', 'timestamp', { unique: false });
        }
      };
      request.onerror = () => { clearTimeout(timer); reject(request.error); };
      request.onsuccess = () => {
        clearTimeout(timer);
        const db = request.result;
        // Another tab's newer page wants the database: let it, reopen later.
        db.onversionchange = () => { db.close(); forget(db, 'versionchange'); };
        db.onclose = () => forget(db, 'closed');
        state.db = db;
        resolve(db);
      };
    });
  }

  function forget(db, reason) {
    if (state.db !== db) return;
    state.db = null;
    if (state.owner && state.readable) {
      notSaving(why(reason));
      retryLater();
    }
  }

  function withTimeout(promise) {
    return Promise.race([promise, new Promise((_, reject) => setTimeout(() => reject('timeout'), answerWithin))]);
  }

  // Every stored file of the folder: path -> { timestamp, mode, contents }.
  function readAll() {
    return withTimeout(open().then((db) => new Promise((resolve, reject) => {
      const found = new Map();
      const transaction = db.transaction([database.store], 'readonly');
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || 'closed');
      const cursor = transaction.objectStore(database.store).openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) { resolve(found); return; }
        if (typeof at.key === 'string' && at.key.startsWith(folder + '/') && at.value && at.value.contents) {
          found.set(at.key, at.value);
        }
        at.continue();
      };
    })));
  }

  function putAll(records) {
    return withTimeout(open().then((db) => new Promise((resolve, reject) => {
      const transaction = db.transaction([database.store], 'readwrite');
      transaction.oncomplete = () => resolve();
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || 'closed');
      const store = transaction.objectStore(database.store);
      // The toolchain's optimiser takes no destructuring in a loop's head.
      for (const file of records) store.put(file.record, file.path);
    })));
  }

  // --- The folder in memory -------------------------------------------------

  function loadInto(files) {
    for (const entry of files) {
      const path = entry[0], record = entry[1];
      const parts = path.slice(folder.length + 1).split('/');
      let dir = folder;
      for (const part of parts.slice(0, -1)) {
        dir += '/' + part;
        try { FS.mkdir(dir); } catch (e) { /* there already */ }
      }
      FS.writeFile(path, record.contents, { canOwn: false });
      const time = new Date(record.timestamp).getTime();
      FS.utime(path, time, time);
      state.written.set(path, stamp(FS.stat(path)));
    }
  }

  const stamp = (info) => info.ino + ':' + info.mtime.getTime();

  // Files changed since the database last confirmed them; the lock file is
  // the desktop's, meaningless here.
  function changedFiles(dir = folder, out = []) {
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..' || name === 'lanerush.lock') continue;
      const path = dir + '/' + name;
      const info = FS.stat(path);
      if (FS.isDir(info.mode)) { changedFiles(path, out); continue; }
      if (state.written.get(path) !== stamp(info)) {
        out.push({ path, stamp: stamp(info), record: { timestamp: info.mtime, mode: info.mode, contents: FS.readFile(path) } });
      }
    }
    return out;
  }

  // Copies what changed to the database; the promise ends when it is
  // confirmed or has failed (and a retry is due). One write at a time, the
  // last change always included.
  function keep() {
    if (!state.owner || !state.readable) return Promise.resolve();
    if (state.writing) { state.again = true; return state.writing; }
    const records = changedFiles();
    if (!records.length) return state.failing ? probe() : Promise.resolve();
    state.writing = putAll(records).then(() => {
      for (const file of records) state.written.set(file.path, file.stamp);
      state.confirmed++;
      Module.lanerushCopies = state.confirmed;
      state.retryIn = retryFirst;
      savingAgain();
    }, (error) => {
      console.error('lanerush: progress not kept by the browser:', error);
      if (state.db && error && error.name === 'InvalidStateError') { state.db = null; }
      notSaving(why(error));
      retryLater();
    }).then(() => {
      state.writing = null;
      if (state.again) { state.again = false; return keep(); }
    });
    return state.writing;
  }
  Module.lanerushKeepFiles = keep;

  // Nothing waits to be written: whether the database answers again.
  function probe() {
    return open().then(savingAgain, (error) => {
      notSaving(why(error));
      retryLater();
    });
  }

  function retryLater() {
    if (state.retryTimer) return;
    state.retryTimer = setTimeout(() => {
      state.retryTimer = 0;
      state.retryIn = Math.min(state.retryIn * 2, retryMost);
      if (!state.owner) return;
      if (state.readable) keep();
      else readAgain();
    }, state.retryIn);
  }

  // The start could not read the stored progress, so it played from what it
  // had without writing. Once the database answers: an empty one may take
  // this session's progress; stored progress is never written over, and a
  // reload brings it back.
  function readAgain() {
    readAll().then((files) => {
      if (files.size === 0) {
        state.readable = true;
        keep();
        savingAgain();
      } else {
        state.failing = '';
        say('Your saved progress can be read again: reload the page to play with it.');
      }
    }, (error) => {
      notSaving(why(error));
      retryLater();
    });
  }

  function start() {
    return readAll().then((files) => {
      loadInto(files);
      state.readable = true;
    }, (error) => {
      console.error('lanerush: no progress from the browser:', error);
      notSaving(why(error));
      retryLater();
    });
  }

  // --- One owner --------------------------------------------------------------

  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('lanerush') : null;

  // Resolves once this page holds the lock; it holds it until it hands over.
  function hold(options) {
    if (!navigator.locks) return holdByWord(options);
    return new Promise((resolve, reject) => {
      navigator.locks.request(lockName, options, (lock) => {
        if (!lock) { resolve(false); return null; }
        state.owner = true;
        resolve(true);
        return new Promise((release) => { state.release = release; });
      }).catch((error) => {
        // Overruled by a page that took over without an answer from this one.
        if (state.owner) stopHere();
        reject(error);
      });
    });
  }

  // Pages on a plain http address get no Web Locks: there the owner answers
  // on the channel instead, and says when it lets go.
  const answerOwnerWithin = 300;
  let ownerAnswered = null, ownerLetGo = null;
  function holdByWord(options) {
    const own = () => { state.owner = true; return true; };
    if (options.steal) return Promise.resolve(own());
    if (options.ifAvailable) {
      return new Promise((resolve) => {
        const timer = setTimeout(() => { ownerAnswered = null; resolve(own()); }, answerOwnerWithin);
        ownerAnswered = () => { clearTimeout(timer); ownerAnswered = null; resolve(false); };
        channel.postMessage({ type: 'who' });
      });
    }
    return new Promise((resolve, reject) => {
      ownerLetGo = () => { ownerLetGo = null; resolve(own()); };
      if (options.signal) options.signal.addEventListener('abort', () => { ownerLetGo = null; reject(options.signal.reason); });
    });
  }

  function claim() {
    if (!navigator.locks && !channel) { state.owner = true; return Promise.resolve(); }
    let asked = false;
    try {
      asked = sessionStorage.getItem(takeFlag) === '1';
      sessionStorage.removeItem(takeFlag);
    } catch (e) { /* no session storage: ask again */ }
    return hold({ ifAvailable: true }).then((got) => {
      if (got) return;
      if (asked) return takeOver();
      return new Promise((resolve) => {
        offer('Lane Rush is open in another tab.', 'PLAY HERE', () => takeOver().then(resolve));
      });
    });
  }

  function takeOver() {
    offer('Waiting for the other tab to save…');
    if (channel) channel.postMessage({ type: 'take' });
    const giveUp = new AbortController();
    return new Promise((resolve) => {
      hold({ signal: giveUp.signal }).then(resolve, () => {});
      setTimeout(() => {
        if (state.owner) return;
        giveUp.abort();
        hold({ steal: true }).then(resolve);
      }, takeWithin);
    }).then(() => withdraw());
  }

  // Saves, stops the game and lets go of the progress.
  function handOver() {
    if (!state.owner || !Module.calledRun) return;
    try { Module._lanerush_hand_over(); } catch (e) { /* the game stopped already */ }
    keep().then(stopHere);
  }

  function stopHere() {
    state.owner = false;
    Module.lanerushStopped = true;
    try { Module.pauseMainLoop(); } catch (e) { /* not running yet */ }
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.suspend) audio.suspend();
    say('');
    offer('You are playing Lane Rush in another tab now.', 'PLAY HERE', () => {
      try { sessionStorage.setItem(takeFlag, '1'); } catch (e) { /* asked again after the reload */ }
      location.reload();
    });
    if (state.release) { state.release(); state.release = null; }
    if (channel && !navigator.locks) channel.postMessage({ type: 'released' });
  }

  if (channel) {
    channel.onmessage = (event) => {
      const type = event.data && event.data.type;
      if (type === 'take') handOver();
      else if (type === 'who' && state.owner) channel.postMessage({ type: 'mine' });
      else if (type === 'mine' && ownerAnswered) ownerAnswered();
      else if (type === 'released' && ownerLetGo) ownerLetGo();
    };
  }

  // Whatever the page's end, the last change goes to the database.
  window.addEventListener('pagehide', () => {
    if (state.owner && Module.calledRun) {
      try { Module._lanerush_save(); } catch (e) { /* the game stopped */ }
    }
  });

  // Asked on the first tap, where browsers grant it.
  let persistAsked = false;
  Module.lanerushAskToPersist = () => {
    if (persistAsked || !navigator.storage || !navigator.storage.persist) return;
    persistAsked = true;
    navigator.storage.persist().catch(() => {});
  };

  Module.preRun = [].concat(Module.preRun || [], () => {
    FS.mkdir(folder);
    addRunDependency('lanerush-progress');
    claim().then(start).catch((error) => {
      console.error('lanerush: progress not opened:', error);
    }).then(() => removeRunDependency('lanerush-progress'));
  });
})();
