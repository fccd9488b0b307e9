// quorvane-collab-server: shared editing of documents and task descriptions.
import { readSettings } from './settings.js';
import { startCollabServer } from './server.js';

const settings = readSettings();
const server = await startCollabServer(settings.host, settings.port);
console.log(JSON.stringify({ level: 'info', event: 'collab.ready', port: server.port }));

let stopping = false;
for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.on(signal, () => {
    if (stopping) return;
    stopping = true;
    console.log(JSON.stringify({ level: 'info', event: 'collab.stopping', signal }));
    void server.close().then(() => process.exit(0));
  });
}
