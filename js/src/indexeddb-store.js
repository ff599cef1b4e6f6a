'use strict';
// Variables files by key in one object store of IndexedDB.
class IndexedDbStore {
  constructor(name = 'kiv-variables') {
    this.name = name;
  }

  open() {
    this.db ??= new Promise((resolve, reject) => {
      const request = indexedDB.open(this.name, 1);
      request.onupgradeneeded = () => request.result.createObjectStore('files');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    return this.db;
  }

  async run(mode, action) {
    const db = await this.open();
    return new Promise((resolve, reject) => {
      const request = action(db.transaction('files', mode).objectStore('files'));
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  async get(key) {
    const value = await this.run('readonly', (store) => store.get(key));
    return value === undefined ? null : new Uint8Array(value);
  }

  put(key, bytes) {
    return this.run('readwrite', (store) => store.put(bytes, key));
  }

  delete(key) {
    return this.run('readwrite', (store) => store.delete(key));
  }
}

module.exports = IndexedDbStore;
