// The workspace server's feed of access changes (workspace-server/src/collab/access_feed.h): a
// WebSocket on which it says "ready" once it is listening, then names each user who may have
// lost access (signed out, password changed, account removed, left a team or a space). Nothing
// is heard while the feed is down, so every "ready" counts as news about everyone. The feed is
// reopened after a pause whenever it closes, until stop().
import WebSocket from 'ws';

import { errorText, log } from './log.js';
import type { WorkspaceApi } from './workspace-api.js';

export interface AccessListener {
  // The feed (re)opened: whatever happened meanwhile is unknown.
  everyone(): void;
  user(id: string): void;
}

export class AccessFeed {
  private socket: WebSocket | null = null;
  private timer: NodeJS.Timeout | null = null;
  private stopped = false;
  // One warning per outage, not one per attempt.
  private warned = false;

  constructor(
    private readonly api: WorkspaceApi,
    private readonly listener: AccessListener,
    private readonly retryMs = 1000,
  ) {}

  start(): void {
    void this.open();
  }

  stop(): void {
    this.stopped = true;
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    this.socket?.terminate();
    this.socket = null;
  }

  private async open(): Promise<void> {
    if (this.stopped) return;
    let where: Awaited<ReturnType<WorkspaceApi['feed']>>;
    try {
      where = await this.api.feed();
    } catch (error) {
      this.retry(error);
      return;
    }
    if (this.stopped) return;
    const ws = new WebSocket(where.url, { headers: { authorization: where.authorization } });
    this.socket = ws;
    ws.on('unexpected-response', (_req, res) => {
      if (res.statusCode === 401) this.api.forgetSecret();
      ws.terminate();
    });
    ws.on('message', (data: Buffer, isBinary: boolean) => {
      if (isBinary) return;
      let message: unknown;
      try {
        message = JSON.parse(data.toString('utf8'));
      } catch {
        return;
      }
      const { type, user } = (message ?? {}) as { type?: unknown; user?: unknown };
      if (type === 'ready') {
        this.warned = false;
        this.listener.everyone();
      } else if (type === 'access' && typeof user === 'string') {
        this.listener.user(user);
      }
    });
    ws.on('error', (error) => this.warn(error));
    ws.on('close', () => {
      if (this.socket === ws) this.socket = null;
      this.retry();
    });
  }

  private warn(error: unknown): void {
    if (this.warned) return;
    this.warned = true;
    log('warn', 'collab.access_feed_down', { error: errorText(error) });
  }

  private retry(error?: unknown): void {
    if (error !== undefined) this.warn(error);
    if (this.stopped || this.timer) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.open();
    }, this.retryMs);
    this.timer.unref();
  }
}
