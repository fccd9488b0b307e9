const WIDTHS = ['92%', '78%', '85%', '60%', '88%', '45%'];

/** Lines of text standing in for the document until the room has synchronised. */
export function CollabSkeleton({ lines = WIDTHS.length }: { lines?: number }) {
  return (
    <div className="qv-editor-skeleton" data-testid="editor-skeleton" aria-busy="true">
      {WIDTHS.slice(0, lines).map((width, i) => (
        <span key={i} className="qv-editor-skeleton__line" style={{ width }} />
      ))}
    </div>
  );
}
