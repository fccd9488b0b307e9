import { startServers } from './servers';

// One set of servers for the whole run; tests read the addresses from the environment.
export default async function globalSetup(): Promise<() => Promise<void>> {
  const servers = await startServers();
  process.env.QV_WEB_URL = servers.webUrl;
  process.env.QV_API_URL = servers.apiUrl;
  process.env.QV_COLLAB_URL = servers.collabUrl;
  process.env.QV_STORAGE_URL = servers.storageUrl;
  process.env.QV_DATA_DIR = servers.dataDir;
  return servers.stop;
}
