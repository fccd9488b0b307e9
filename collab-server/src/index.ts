// quorvane-collab-server: shared editing of documents and task descriptions.
import { warmUp } from './document-form.js';
import { errorText, log } from './log.js';
import { startCollabServer } from './server.js';
import { readSettings } from './settings.js';

const settings = readSettings();
const server = await startCollabServer(settings);
log('info', 'collab.ready', { port: server.port });
warmUp().catch((error: unknown) => log('error', 'collab.editor_library_failed', { error: errorText(error) }));

let stopping = false;
for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.on(signal, () => {
    if (stopping) return;
    stopping = true;
    log('info', 'collab.stopping', { signal });
    // Changes already applied are stored before the process ends.
    server
      .close()
      .catch((error: unknown) => log('error', 'collab.stop_failed', { error: errorText(error) }))
      .finally(() => process.exit(0));
  });
}
